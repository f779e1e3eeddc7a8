// Plays through PortAudio's default output into a PulseAudio null sink and records the sink's
// monitor. Skipped (never passed) when no PulseAudio server answers; scripts/start-pulse.sh
// starts one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "SinkRecorder.h"
#include "SoundServerLock.h"
#include "engine/AudioEngine.h"
#include "engine/SampleData.h"

// The sound server's ALSA plugin keeps a few allocations it never frees and is unloaded before
// the process ends, so LeakSanitizer cannot even name it. Our own leaks are caught by the other
// engine tests, which run the same code on the null device.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
// The sound server's client library hands its own mutexes between its threads in ways
// ThreadSanitizer cannot follow.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulse\nrace:libasound\n";
}

namespace {

using namespace engine_test;
using namespace std::chrono_literals;

TEST(RealDeviceTest, AHitOnTheDefaultOutputReachesTheSoundServer) {
  if (std::system("pactl info >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no PulseAudio server (source scripts/start-pulse.sh)";
  TSoundServerLock lock;

  TTempDir dir;
  const std::string recording = dir.File("recording.wav");
  TRecorder recorder(recording);
  ASSERT_TRUE(recorder.Started());
  ASSERT_TRUE(WaitForSize(recording, 44100)) << "parecord records nothing";

  // A click of +0.5, then -0.5 a hundred frames later: a shape silence or noise cannot fake.
  std::vector<float> click = Click(441, 0, 0.5f, 1);
  click[100] = -0.5f;
  const std::string clickPath = dir.File("click.wav");
  WriteSound(clickPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, click);

  TAudioEngine& engine = TAudioEngine::Instance();
  ASSERT_TRUE(engine.Init("", 44100)) << "error " << static_cast<int>(AudioErrorGetCode());
  EXPECT_GT(engine.LatencyFrames(), 0);
  const TSampleHandle sample = engine.SampleLoad(clickPath);
  ASSERT_NE(sample, 0u);
  // Two hits a quarter second apart by the clock: the device clock mapping keeps them so.
  const TClockTime first = TClock::now() + 100ms;
  for (TClockTime when : {first, first + 250ms}) {
    const TChannelHandle channel = engine.SampleGetChannel(sample);
    ASSERT_TRUE(engine.ChannelPlay(channel, when));
  }
  const TFrame due = engine.FrameForTime(first + 250ms) + 441;
  const auto deadline = TClock::now() + 20s;
  while (engine.CurrentFrame() < due + 4410 && TClock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  engine.SampleFree(sample);
  engine.Free();
  // Give the server time to pass the last blocks on: another 0.3 s of recording.
  EXPECT_TRUE(WaitForSize(recording, SizeOf(recording) + 52920));
  recorder.Stop();

  const TSampleData heard = ReadSound(recording);
  ASSERT_GT(heard.Frames(), 0);
  const TFrame onset = FirstAbove(heard, 0.25f);
  ASSERT_GE(onset, 0) << "the hit was not recorded";
  EXPECT_NEAR(heard.Samples[static_cast<std::size_t>(onset * heard.Channels)], 0.5f, 0.01f);
  EXPECT_NEAR(heard.Samples[static_cast<std::size_t>((onset + 100) * heard.Channels)], -0.5f,
              0.01f);
  const TFrame second = FirstAbove(heard, 0.25f, onset + 101);
  EXPECT_NEAR(static_cast<double>(second - onset), 11025.0, 44.0);  // within a millisecond
}

// One measurement of the start of playback: a hit every 37 ms (not a whole number of blocks, so
// the frames need rounding) from the moment Init returns, each asked for at its due time as a
// timer tick would. Gives each onset's offset in the recording from the frame the engine chose.
struct TStartMeasurement {
  std::vector<TFrame> Offsets;
  // Hits whose tick came after their frame had been mixed: the timer's lateness, not the
  // mapping's, so they are not judged.
  std::vector<bool> TickLate;
  int Underruns = 0;
};

void MeasureStart(TStartMeasurement& result) {
  constexpr int Hits = 60;
  constexpr auto Spacing = 37ms;
  TTempDir dir;
  const std::string recording = dir.File("recording.wav");
  TRecorder recorder(recording);
  ASSERT_TRUE(recorder.Started());
  ASSERT_TRUE(WaitForSize(recording, 44100)) << "parecord records nothing";
  const std::string clickPath = dir.File("click.wav");
  WriteSound(clickPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, Click(64, 0, 0.8f, 1));

  TAudioEngine& engine = TAudioEngine::Instance();
  const TSampleHandle sample = engine.SampleLoad(clickPath);
  ASSERT_NE(sample, 0u);
  ASSERT_TRUE(engine.Init("", 44100)) << "error " << static_cast<int>(AudioErrorGetCode());
  const TClockTime start = TClock::now();
  std::vector<TFrame> frames;
  for (int k = 0; k < Hits; ++k) {
    const TClockTime due = start + k * Spacing;
    std::this_thread::sleep_until(due);
    const TFrame frame = engine.FrameForTime(due);
    const bool mixedBefore = engine.CurrentFrame() > frame;
    const TChannelHandle channel = engine.SampleGetChannel(sample);
    ASSERT_TRUE(engine.ChannelPlay(channel, due));
    ASSERT_EQ(engine.FrameForTime(due), frame);  // the line does not move within its band
    // On time for sure only when the block holding the frame was still to come once queued.
    result.TickLate.push_back(mixedBefore || engine.CurrentFrame() > frame);
    frames.push_back(frame);
  }
  const auto deadline = TClock::now() + 20s;
  while (engine.CurrentFrame() < frames.back() + 4410 && TClock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  result.Underruns = engine.OutputClockReport().Underruns;
  engine.SampleFree(sample);
  engine.Free();
  EXPECT_TRUE(WaitForSize(recording, SizeOf(recording) + 52920));
  recorder.Stop();

  const TSampleData heard = ReadSound(recording);
  std::vector<TFrame> onsets;
  for (TFrame at = FirstAbove(heard, 0.4f); at >= 0; at = FirstAbove(heard, 0.4f, at + 64))
    onsets.push_back(at);
  ASSERT_EQ(onsets.size(), frames.size()) << "hits lost or doubled on the way";
  for (int k = 0; k < Hits; ++k) result.Offsets.push_back(onsets[k] - frames[k]);
}

// Where a frame lands in the recording is known only up to the path's latency, taken as the
// median offset; every onset must sit within 2 frames of it (1 for rounding a due time to a
// frame, 1 for rounding the median), the first one included. (The old mapping followed the
// server's reported playback times and put the first hits up to 40 ms late.) When the machine
// is so busy that the device ran dry, silence was played in between and the recording cannot
// show our timing: the measurement is made again, three times at most. A hit whose tick came
// only after its frame was mixed (the test thread woke very late) is not judged.
TEST(RealDeviceTest, HitsFromTheMomentTheOutputOpensKeepTheirDistancesToTheFrame) {
  if (std::system("pactl info >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no PulseAudio server (source scripts/start-pulse.sh)";
  TSoundServerLock lock;
  TStartMeasurement m;
  for (int attempt = 0; attempt < 3; ++attempt) {
    m = TStartMeasurement{};
    MeasureStart(m);
    if (HasFatalFailure() || m.Underruns == 0) break;
  }
  if (HasFatalFailure()) return;
  if (m.Underruns > 0) GTEST_SKIP() << "the device ran dry in every attempt: the machine is busy";
  std::vector<TFrame> sorted = m.Offsets;
  std::sort(sorted.begin(), sorted.end());
  const TFrame latency = sorted[sorted.size() / 2];
  int judged = 0;
  for (std::size_t k = 0; k < m.Offsets.size(); ++k) {
    if (m.TickLate[k]) continue;
    ++judged;
    EXPECT_LE(std::llabs(m.Offsets[k] - latency), 2) << "hit " << k;
  }
  EXPECT_GE(judged, 40) << "most ticks came too late to judge the line";
}

}  // namespace
