// A recording pass fed through our MIDI input on a real JACK server (started by run-jack.sh):
// pads of the test's own strike while a pattern loops, each just before the step they hear, and
// every note lands on that step; without the latency taken off, they would not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JackMidiSender.h"
#include "engine/AudioEngine.h"
#include "midi/MidiSystem.h"
#include "model/LiveRecorder.h"
#include "model/RecordPass.h"
#include "model/Song.h"

namespace {

using namespace std::chrono_literals;

TEST(JackMidiRecordTest, APassLandsOnTheStepsThePlayerHeard) {
  TJackMidiSender pads("record-pads-" + std::to_string(::getpid()));
  ASSERT_TRUE(pads.Ok()) << "no JACK server (run through tests/midi/run-jack.sh)";
  TAudioEngine& engine = TAudioEngine::Instance();
  ASSERT_TRUE(engine.Init("null"));

  TSong song;
  for (const int note : {36, 38}) {
    song.AddInstrument();
    song.Instruments.Last()->SetMIDINote(note);
  }
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.AddTrack(0);
  pattern.Tracks[0]->Instrument = song.Instruments[0];
  // 62 ms steps: the output's latency is most of one.
  pattern.SetTempo(240);

  TLiveRecorder recorder;
  recorder.Start(false);
  pattern.OnTick.Set([&recorder](TDrumPattern& ticking, int step, TClockTime due) {
    recorder.StepDue(step, due, std::chrono::milliseconds(ticking.ClockPeriod()),
                     ticking.StepCount());
  });
  // However the test ends, the clock stops before the recorder goes and the output closes.
  struct TStop {
    TDrumPattern& Pattern;
    ~TStop() {
      Pattern.StopClock();
      Pattern.OnTick.Clear();
      TAudioEngine::Instance().Free();
    }
  } stop{pattern};

  // The output sounds a hit this long after it is due (constant for the output).
  const TClockTime probe = TClock::now();
  const TClock::duration latency = engine.OutputTime(probe) - probe;

  // Each note is placed as it arrives, on the time line of that moment, as the window does.
  struct TArrival {
    int Note = 0;
    int Velocity = 0;
    std::optional<TLiveRecorder::TPlacement> Heard;
    std::optional<TLiveRecorder::TPlacement> Uncorrected;  // the latency left on
    std::optional<TLiveRecorder::TLine> Line;              // the time line it was placed on
    TClockTime Arrived{};
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<TArrival> arrivals;
  std::string whyNot;
  auto input = OpenMidiInput(
      pads.PortName(),
      [&](const TMidiNoteIn& note) {
        std::lock_guard lock(mutex);
        arrivals.push_back({note.Note, note.Velocity, recorder.Place(note.Arrived, latency),
                            recorder.Place(note.Arrived, TClock::duration::zero()), recorder.Line(),
                            note.Arrived});
        changed.notify_all();
      },
      whyNot);
  ASSERT_NE(input, nullptr) << whyNot;
  const std::uint64_t connectedAt = pads.Cycles();
  const auto giveUp = TClock::now() + 5s;
  while (pads.Cycles() < connectedAt + 3 && TClock::now() < giveUp)
    std::this_thread::sleep_for(1ms);

  pattern.StartClock(0, false);
  while (!recorder.Line() && TClock::now() < giveUp) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(recorder.Line().has_value());
  // The player strikes a little before the step sounds (a drummer's anticipation). A note
  // reaches us up to a few JACK periods after it was struck (more on a loaded machine), so the
  // strike sits early in the step's half-step: with the latency taken off it lands on the
  // step, with the latency left on it lands on the next one.
  constexpr auto early = 12ms;
  ASSERT_GT(latency - early, recorder.Line()->Period / 2)
      << "the output's latency is too small to show";
  // The next moment `step` (and a fraction) is due on `line`, with time to strike before it is
  // heard.
  auto nextDue = [&](const TLiveRecorder::TLine& line, double step) {
    double ahead = std::fmod(step - line.Step, line.StepCount);
    if (ahead < 0) ahead += line.StepCount;
    TClockTime due = line.Due + std::chrono::duration_cast<TClock::duration>(ahead * line.Period);
    while (engine.OutputTime(due) - early < TClock::now() + 20ms)
      due += line.StepCount * line.Period;
    return due;
  };
  // Two reports of the clock lie on one grid: the clock has not slipped a step between them (on
  // a starved machine its timer may skip a tick, and the pattern then sounds a step later).
  auto sameGrid = [](const TLiveRecorder::TLine& a, const TLiveRecorder::TLine& b) {
    const TClock::duration apart = b.Due - a.Due;
    if (a.Period != b.Period || apart % a.Period != TClock::duration::zero()) return false;
    const auto steps = static_cast<int>((a.Step + apart / a.Period) % a.StepCount);
    return (steps + a.StepCount) % a.StepCount == b.Step;
  };

  struct TStrike {
    int Note;
    int Velocity;
    double Step;
    int Expected;
  };
  const TStrike strikes[] = {
      {36, 100, 2, 2}, {38, 90, 5, 5}, {36, 80, 11, 11}, {38, 70, 15.85, 0},  // wraps
  };
  // A strike counts when the pads struck on time (the test's thread woke when asked), the
  // server passed it on within a few of its periods, and the clock played on the grid the
  // player heard; otherwise (a starved machine) the player tries again a pass later.
  std::vector<TArrival> kept;
  int retries = 0;
  const int overrunsBefore = pads.Xruns();
  for (const TStrike& strike : strikes) {
    for (int attempt = 0;
         attempt < 5 && kept.size() < static_cast<std::size_t>(&strike - strikes) + 1; ++attempt) {
      const TLiveRecorder::TLine heard = *recorder.Line();
      const TClockTime at = engine.OutputTime(nextDue(heard, strike.Step)) - early;
      std::this_thread::sleep_until(at);
      const auto sendBy = TClock::now() + 5s;
      while (!pads.Sent() && TClock::now() < sendBy) std::this_thread::sleep_for(1ms);
      if (!pads.Sent()) {
        // A server that overran may stop running a client it found too slow.
        if (pads.Xruns() > overrunsBefore) GTEST_SKIP() << "the server overran and left the pads";
        FAIL() << "the pads' notes never went out";
      }
      const TClockTime struck = TClock::now();
      const std::size_t before = arrivals.size();
      ASSERT_TRUE(pads.Send({{0x99, static_cast<std::uint8_t>(strike.Note),
                              static_cast<std::uint8_t>(strike.Velocity)}}));
      std::unique_lock lock(mutex);
      const bool arrived = changed.wait_for(lock, 5s, [&] { return arrivals.size() > before; });
      if (!arrived && pads.Xruns() > overrunsBefore) {
        GTEST_SKIP() << "the server overran while the notes went out";
      }
      ASSERT_TRUE(arrived);
      const TArrival& got = arrivals.back();
      if (struck - at < 5ms && got.Arrived - struck < 15ms && got.Line &&
          sameGrid(heard, *got.Line)) {
        kept.push_back(got);
      } else {
        ++retries;
      }
    }
  }
  input.reset();
  ASSERT_EQ(kept.size(), std::size(strikes)) << "no clean strike in five passes";

  TRecordPass pass(0);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const TArrival& note = kept[i];
    ASSERT_EQ(note.Note, strikes[i].Note);
    ASSERT_TRUE(note.Heard.has_value());
    EXPECT_EQ(note.Heard->Step, strikes[i].Expected) << i;
    // (The wrapping strike rounds to step 0 either way.)
    if (strikes[i].Expected != 0) {
      EXPECT_NE(note.Uncorrected->Step, strikes[i].Expected)
          << i << ": lands right even with the latency left on";
    }
    const TDrumInstrument& instrument = *song.Instruments[note.Note == 36 ? 0 : 1];
    EXPECT_NE(pass.Place(song, instrument, note.Heard->Step, note.Heard->Offset, note.Velocity),
              TRecordPass::TResult::Refused);
  }
  pattern.StopClock();

  auto velocity = [&](int track, int step) {
    const TDrumHit* hit = pattern.Tracks[track]->Hits[step].get();
    return hit ? hit->Velocities[0] : 0;
  };
  ASSERT_EQ(pattern.TrackCount, 2);
  EXPECT_EQ(pattern.Tracks[1]->Instrument, song.Instruments[1]);
  EXPECT_EQ(velocity(0, 2), 100);
  EXPECT_EQ(velocity(1, 5), 90);
  EXPECT_EQ(velocity(0, 11), 80);
  EXPECT_EQ(velocity(1, 0), 70);
  std::printf("output latency %.1f ms; notes heard at offsets", latency.count() / 1e6);
  for (const TArrival& note : kept) std::printf(" %+.3f", note.Heard->Offset);
  std::printf(" steps; %d strike(s) tried again\n", retries);
}

}  // namespace
