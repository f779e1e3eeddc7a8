// The user-interface thread edits hits, changes tempos and positions, and starts and stops
// playback at random while the clocks play a fast song on the timer thread. Meant to be run
// under ThreadSanitizer as well: any data race, deadlock, crash, broken tuplet layout, or hit
// sounding after Stop has returned fails it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "ModelFixture.h"
#include "model/HitObserver.h"
#include "model/Song.h"

namespace {

// Counts hits, and hits that sound while the test holds playback stopped.
class TStopWatcher : public THitObserver {
 public:
  std::atomic<bool> Stopped{true};
  std::atomic<int> Hits{0};
  std::atomic<int> HitsWhileStopped{0};

  TStopWatcher() { THitObserver::Install(this); }
  ~TStopWatcher() override { THitObserver::Install(nullptr); }
  void HitPlayed(const TDrumInstrument&, int, TClockTime) override {
    ++Hits;
    if (Stopped) ++HitsWhileStopped;
  }
};

constexpr int Patterns = 3;
constexpr int Tracks = 4;
constexpr int Steps = 8;
// What a run must have done to count: hits and steps played, and starts of playback.
constexpr int MinHits = 100;
constexpr int MinStarts = 5;

void BuildStressSong(TSong& song) {
  for (int i = 0; i < Tracks - 1; ++i) song.AddInstrument();
  for (int p = 0; p < Patterns; ++p) {
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns[p];
    pattern.SetBeats(1);
    pattern.SetStepsPerBeat(Steps);
    pattern.SetTempo(500);
    for (int t = 0; t < Tracks; ++t) {
      pattern.AddTrack(t);
      // The last track has no instrument, as after deleting it.
      if (t < Tracks - 1) pattern.Tracks[t]->Instrument = song.Instruments[t];
      for (int s = 0; s < Steps; ++s) pattern.SetTrackSingleHit(t, s, 100);
    }
    pattern.SetTrackTuplet(0, 2, 9, 1, Velocities({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
  song.InsertSequenceEntry(0, 0, 1);
  song.InsertSequenceEntry(1, 1, 2);
  song.InsertSequenceEntry(2, 2, 1);
  song.InsertSequenceEntry(3, 1, 1);
}

}  // namespace

TEST(PlaybackStress, EditingStartingAndStoppingWhileTheClocksPlay) {
  TStopWatcher watcher;
  TSong song;
  BuildStressSong(song);
  std::atomic<int> steps{0};
  for (const auto& pattern : song.Patterns) {
    pattern->OnStep.Set([&steps](TDrumPattern& p) {
      if (p.Position >= 0) ++steps;
    });
  }
  song.OnSequencePositionChange.Set([](TSong& s) { (void)s.SequencePosition.load(); });

  std::mt19937 random(20240611);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };

  song.SetLooped(true);
  watcher.Stopped = false;
  song.PlaySong(false);

  int operations = 0;
  int starts = 1;
  // At least 2.5 s of it, and on until enough has happened: a loaded machine gets through
  // fewer operations and steps in that time.
  const auto start = std::chrono::steady_clock::now();
  auto enough = [&] {
    return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(2500) &&
           starts > MinStarts && watcher.Hits > MinHits && steps > MinHits;
  };
  const auto giveUp = start + std::chrono::seconds(120);
  while (!enough() && std::chrono::steady_clock::now() < giveUp) {
    ++operations;
    TDrumPattern& pattern = *song.Patterns[pick(0, Patterns - 1)];
    TDrumTrack& track = *pattern.Tracks[pick(0, Tracks - 1)];
    const int t = pick(0, Tracks - 1);
    const int step = pick(0, Steps - 1);
    switch (pick(0, 11)) {
      case 0:
      case 1:
        pattern.SetTrackSingleHit(t, step, pick(0, 127));
        break;
      case 2:
      case 3: {
        TVelocities v{};
        for (int& value : v) value = pick(-5, 130);
        pattern.SetTrackTuplet(t, step, pick(2, 9), pick(1, 3), v);
        break;
      }
      case 4:
        track.ClearStep(step);
        break;
      case 5: {
        TDrumHit hit;
        hit.SetNumHits(pick(1, 4));
        hit.SetPatternLength(pick(1, 2));
        hit.Velocities.fill(pick(1, 127));
        track.SetHit(step, hit);
        break;
      }
      case 6: {
        // The editor changes velocities of existing hits in place, within what the hit may
        // hold: a tuplet's hits may be silent, a single hit of velocity 0 would be no hit.
        auto lock = track.LockHits();
        if (TDrumHit* hit = track.Hits[step].get(); hit && hit->TupletStart == -1)
          hit->Velocities[pick(0, hit->NumHits - 1)] = pick(hit->IsTuplet() ? 0 : 1, 127);
        break;
      }
      case 7:
        pattern.SetTempo(pick(300, 500));
        if (pick(0, 3) == 0) pattern.SetBeatType(pick(0, 1) ? 8 : 16);
        break;
      case 8:
        pattern.SetPosition(step);
        break;
      case 9:
        if (pick(0, 20) == 0) pick(0, 1) ? track.ClearHits() : pattern.ClearAllHits();
        break;
      default:
        if (pick(0, 15) != 0) break;
        song.Stop();
        watcher.Stopped = true;
        // Nothing may run once Stop has returned.
        ASSERT_FALSE(song.Playing);
        for (const auto& p : song.Patterns) ASSERT_FALSE(p->IsPlaying());
        song.SetLooped(pick(0, 2) != 0);
        watcher.Stopped = false;
        ++starts;
        if (pick(0, 2) == 0) {
          song.PlayPattern(pick(0, Patterns - 1), pick(0, 1) == 1);
        } else {
          song.PlaySong(pick(0, 1) == 1);
        }
        break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));  // pacing, not timing
  }
  song.Stop();
  watcher.Stopped = true;

  EXPECT_EQ(watcher.HitsWhileStopped, 0);
  EXPECT_GT(watcher.Hits, MinHits);
  EXPECT_GT(steps, MinHits);
  EXPECT_GT(starts, MinStarts);
  EXPECT_EQ(CheckSong(song), "");
  for (const auto& p : song.Patterns) EXPECT_FALSE(p->IsPlaying());
  RecordProperty("operations", operations);
}
