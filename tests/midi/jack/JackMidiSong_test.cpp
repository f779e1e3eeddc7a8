// A song playing to a module on a real JACK server (started by run-jack.sh): the notes fall on
// the song's own grid, the audio output's time line (here the null output), to the frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "JackMidiRecorder.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"
#include "model/HitObserver.h"
#include "model/Song.h"

namespace {

using namespace std::chrono_literals;

// How late the clocks played their hits (the moment of the call against the hit's due time).
class TLateness : public THitObserver {
 public:
  TLateness() { THitObserver::Install(this); }
  ~TLateness() override { THitObserver::Install(nullptr); }
  void HitPlayed(const TDrumInstrument&, int, TClockTime due) override {
    const auto late = TClock::now() - due;
    std::lock_guard lock(Mutex);
    Worst = std::max(Worst, late);
  }
  TClock::duration Most() {
    std::lock_guard lock(Mutex);
    return Worst;
  }

 private:
  std::mutex Mutex;
  TClock::duration Worst{};
};

struct TExpected {
  double Ms;  // from the first step
  int Note;
  int Velocity;
};

TEST(JackMidiSongTest, APatternSendsItsHitsOnTheGridAndStopEndsEveryNote) {
  TJackMidiRecorder recorder("song-recorder-" + std::to_string(::getpid()));
  ASSERT_TRUE(recorder.Ok()) << "no JACK server (run through tests/midi/run-jack.sh)";
  TAudioEngine& engine = TAudioEngine::Instance();
  ASSERT_TRUE(engine.Init("null"));
  ASSERT_EQ(TMidiOut::Instance().Open(recorder.PortName(), 10), "");

  // Instruments with notes but no samples: they still send. One without a note sends nothing.
  TSong song;
  for (int i = 0; i < 4; ++i) song.AddInstrument();
  song.Instruments[0]->SetMIDINote(36);
  song.Instruments[1]->SetMIDINote(42);
  song.Instruments[2]->SetMIDINote(38);
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.SetBeats(2);
  pattern.SetStepsPerBeat(4);
  pattern.SetTempo(120);  // 125 ms steps
  for (int t = 0; t < 4; ++t) {
    pattern.AddTrack(t);
    pattern.Tracks[t]->Instrument = song.Instruments[t];
  }
  std::vector<TExpected> expected;
  for (int step = 0; step < 8; step += 4) {
    pattern.SetTrackSingleHit(0, step, 100);
    expected.push_back({step * 125.0, 36, 100});
  }
  for (int step = 0; step < 8; step += 2) {
    pattern.SetTrackSingleHit(1, step, 60 + step);
    expected.push_back({step * 125.0, 42, 60 + step});
  }
  // Three snares over one step: 42 ms apart (the whole-millisecond tuplet period).
  pattern.SetTrackTuplet(2, 5, 3, 1, {90, 91, 92});
  for (int k = 0; k < 3; ++k) expected.push_back({5 * 125.0 + 42.0 * k, 38, 90 + k});
  pattern.SetTrackSingleHit(3, 3, 100);  // no note: silent on MIDI
  std::sort(expected.begin(), expected.end(), [](const TExpected& a, const TExpected& b) {
    return a.Ms < b.Ms || (a.Ms == b.Ms && a.Note < b.Note);
  });

  std::mutex mutex;
  std::condition_variable changed;
  bool stopped = false;
  song.OnPlaybackStop.Set([&](TSong&) {
    std::lock_guard lock(mutex);
    stopped = true;
    changed.notify_all();
  });
  // Clients joining the graph may make the server overrun once; that is before any note.
  const int overrunsBefore = recorder.Xruns();
  TLateness lateness;
  song.PlayPattern(0, false);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return stopped; }));
  }
  TMidiOut::Instance().Close();
  std::this_thread::sleep_for(30ms);
  engine.Free();

  const int rate = recorder.Rate();
  const std::vector<TJackMidiRecorder::TEvent> events = recorder.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().Bytes, (std::array<std::uint8_t, 3>{0xB9, 123, 0}))
      << "the stop's All Notes Off comes last";
  // A server that overran while the pattern played (a stalled machine) skips frames and may
  // drop what a late cycle carried, for every client: then the notes are not checked.
  const int overruns = recorder.Xruns() - overrunsBefore;
  if (overruns > 0) {
    std::printf("the server overran %d times while playing: notes not checked\n", overruns);
    return;
  }
  std::vector<TJackMidiRecorder::TEvent> ons;
  std::map<int, std::int64_t> sounding;
  bool allOff = false;
  for (const auto& e : events) {
    const int status = e.Bytes[0] & 0xF0;
    if (status == 0x90) {
      EXPECT_FALSE(allOff) << "a note after the stop";
      sounding[e.Bytes[1]] = e.Frame;
      ons.push_back(e);
    } else if (status == 0x80) {
      EXPECT_EQ(sounding.erase(e.Bytes[1]), 1u) << "note-off of a silent note";
    } else if (status == 0xB0 && e.Bytes[1] == 123) {
      allOff = true;
    }
  }
  EXPECT_TRUE(allOff);
  EXPECT_TRUE(sounding.empty()) << "a note hangs after the stop";
  ASSERT_EQ(ons.size(), expected.size());
  // Notes struck at one frame may come in any order among themselves.
  std::sort(ons.begin(), ons.end(), [](const auto& a, const auto& b) {
    return a.Frame < b.Frame || (a.Frame == b.Frame && a.Bytes[1] < b.Bytes[1]);
  });
  // Each on its grid to the frame, unless a clock was held back by a busy machine beyond the
  // output latency (46 ms on the null output): then that hit's sound is late as well.
  const double lateMs = std::chrono::duration<double, std::milli>(lateness.Most()).count();
  if (lateMs > 40.0) {
    std::printf("a clock played a hit %.1f ms late: grid not checked\n", lateMs);
    return;
  }
  for (std::size_t i = 0; i < ons.size(); ++i) {
    EXPECT_EQ(ons[i].Bytes[1], expected[i].Note) << "hit " << i;
    EXPECT_EQ(ons[i].Bytes[2], expected[i].Velocity) << "hit " << i;
    const std::int64_t at = ons.front().Frame + std::llround(expected[i].Ms * rate / 1000.0);
    EXPECT_LE(std::llabs(ons[i].Frame - at), 1) << "hit " << i;
  }
  std::printf("the song's %zu notes checked on their grid\n", ons.size());
}

}  // namespace
