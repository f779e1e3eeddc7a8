// Recording along with a looped pattern on a real JACK server (started by run-jack.sh, which
// names its process) that stalls for 40 ms in the middle: the pads strike at frames of the
// test's choosing, and every note must land where the pattern's sound was heard, before the
// stall and after it, to within a few frames of its step.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "JackAudioRecorder.h"
#include "JackMidiSender.h"
#include "engine/AudioEngine.h"
#include "midi/MidiSystem.h"
#include "model/LiveRecorder.h"
#include "model/Song.h"

namespace {

using namespace std::chrono_literals;

TEST(JackRecordStallTest, AStallOfTheServerMovesNoNoteFromWhereItWasHeard) {
  const char* serverPid = std::getenv("RUXBEAT_TEST_JACKD_PID");
  ASSERT_NE(serverPid, nullptr) << "run through tests/midi/run-jack.sh";
  const std::string name = "stall-" + std::to_string(::getpid());
  TJackMidiSender pads(name + "-pads");
  TJackAudioRecorder speaker(name + "-speaker");
  ASSERT_TRUE(pads.Ok() && speaker.Ok()) << "no JACK server";
  TAudioEngine& engine = TAudioEngine::Instance();
  ASSERT_TRUE(engine.Init("jack")) << engine.OutputErrorText();
  const int rate = speaker.Rate();
  ASSERT_EQ(engine.SampleRate(), rate);
  ASSERT_TRUE(speaker.ListenTo("ruxbeat"));

  // A hit on each of eight steps of 125 ms, looped.
  const std::string samplePath = TJackAudioRecorder::WriteSample(
      (std::filesystem::temp_directory_path() / (name + ".wav")).string(), rate);
  TSong song;
  song.AddInstrument();
  song.Instruments[0]->SetMIDINote(36);
  std::string whyNot;
  ASSERT_EQ(song.Instruments[0]->LoadSample(0, samplePath, &whyNot), 0) << whyNot;
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.SetBeats(2);
  pattern.SetStepsPerBeat(4);
  pattern.SetTempo(120);
  pattern.AddTrack(0);
  pattern.Tracks[0]->Instrument = song.Instruments[0];
  for (int step = 0; step < 8; ++step) pattern.SetTrackSingleHit(0, step, 100);
  const double stepFrames = 0.125 * rate;

  TLiveRecorder recorder;
  recorder.Start(false);
  pattern.OnTick.Set([&recorder](TDrumPattern& ticking, int step, TClockTime due) {
    recorder.StepDue(step, due, std::chrono::milliseconds(ticking.ClockPeriod()),
                     ticking.StepCount());
  });
  struct TStop {
    TDrumPattern& Pattern;
    std::string Path;
    ~TStop() {
      Pattern.StopClock();
      Pattern.OnTick.Clear();
      TAudioEngine::Instance().Free();
      std::filesystem::remove(Path);
    }
  } stop{pattern, samplePath};

  // Each note is placed as it comes, as the window places it.
  struct TNote {
    std::int64_t Frame = 0;
    std::optional<TLiveRecorder::TPlacement> At;
  };
  std::mutex mutex;
  std::vector<TNote> notes;
  auto input = OpenMidiInput(
      pads.PortName(),
      [&](const TMidiNoteIn& note) {
        const auto at = recorder.Place(TLiveRecorder::HeardAt(note), {});
        std::lock_guard lock(mutex);
        notes.push_back({note.Frame ? static_cast<std::int64_t>(*note.Frame) : -1, at});
      },
      whyNot);
  ASSERT_NE(input, nullptr) << whyNot;

  pattern.StartClock(0, false);
  // Strikes every 90 ms or so, anywhere in their cycles; the server stops for 40 ms after 2 s.
  const auto started = TClock::now();
  bool stalled = false;
  std::int64_t stalledAt = 0;  // the last frame struck before it
  for (int i = 0; TClock::now() - started < 4s; ++i) {
    if (!stalled && TClock::now() - started > 2s) {
      stalled = true;
      stalledAt = pads.SentFrame();
      const auto pid = static_cast<pid_t>(std::atol(serverPid));
      ASSERT_EQ(::kill(pid, SIGSTOP), 0);
      std::this_thread::sleep_for(40ms);
      ASSERT_EQ(::kill(pid, SIGCONT), 0);
    }
    const auto giveUp = TClock::now() + 2s;
    while (!pads.Sent() && TClock::now() < giveUp) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(pads.Send({{0x99, 36, 100}}, static_cast<std::uint32_t>(i * 71)));
    std::this_thread::sleep_for(90ms);
  }
  pattern.StopClock();
  std::this_thread::sleep_for(100ms);
  input.reset();

  // Where each note was heard: in the pattern's sound as it reached the speakers, the step of
  // the nearest onset and the distance from it.
  const std::int64_t latency = speaker.SourceLatency();
  const std::vector<std::int64_t> onsets = speaker.Onsets();
  const std::vector<std::int64_t> overruns = speaker.XrunFrames();
  ASSERT_GT(onsets.size(), 20u);
  std::vector<double> errors;
  std::vector<double> errorsAfter;
  int afterStall = 0;
  for (const TNote& note : notes) {
    ASSERT_GE(note.Frame, 0);
    ASSERT_TRUE(note.At.has_value());
    const std::int64_t heard = note.Frame - latency;
    if (heard < onsets.front() || heard > onsets.back()) continue;
    // An overrun skips frames between a hit's scheduling and its sound: judged away from them.
    if (std::any_of(overruns.begin(), overruns.end(), [&](std::int64_t overrun) {
          return heard > overrun - rate / 5 && heard < overrun + rate / 5;
        }))
      continue;
    const auto next = std::lower_bound(onsets.begin(), onsets.end(), heard);
    auto nearest = next;
    if (next == onsets.end() || (next != onsets.begin() && heard - *(next - 1) < *next - heard))
      nearest = next - 1;
    // A starved machine may start a hit late (its tick came after its frame was mixed) or skip
    // a tick: judged only where the sound kept its grid on both sides.
    if (nearest == onsets.begin() || nearest + 1 == onsets.end()) continue;
    const auto onGrid = [&](std::int64_t apart) {
      return std::abs(static_cast<double>(apart) - stepFrames) <= 2.0;
    };
    if (!onGrid(*nearest - *(nearest - 1)) || !onGrid(*(nearest + 1) - *nearest)) continue;
    // Where in its step it was heard; which step it is, the clock's own count says (a skipped
    // tick moves the steps along the sound).
    const double offset = static_cast<double>(heard - *nearest) / stepFrames;
    double apart = note.At->Offset - offset;
    apart -= std::round(apart);
    const double error = apart * stepFrames;
    errors.push_back(error);
    EXPECT_LE(std::abs(error), 4.0) << "note at frame " << note.Frame;
    if (heard > stalledAt + rate / 5) {
      ++afterStall;
      errorsAfter.push_back(error);
    }
  }
  EXPECT_GE(afterStall, 10) << "too few notes judged after the stall";
  ASSERT_FALSE(errorsAfter.empty());
  std::sort(errors.begin(), errors.end());
  std::sort(errorsAfter.begin(), errorsAfter.end());
  std::printf(
      "%zu notes judged (%zu overruns): placed %.1f to %.1f frames from where they were heard, "
      "median %.1f; the %d after the stall %.1f to %.1f, median %.1f\n",
      errors.size(), overruns.size(), errors.front(), errors.back(), errors[errors.size() / 2],
      afterStall, errorsAfter.front(), errorsAfter.back(), errorsAfter[errorsAfter.size() / 2]);
}

}  // namespace
