// Plays through PortAudio's default output into a PulseAudio null sink and records the sink's
// monitor. Skipped (never passed) when no PulseAudio server answers; scripts/start-pulse.sh
// starts one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "EngineFixture.h"
#include "engine/AudioEngine.h"
#include "engine/SampleData.h"

extern char** environ;

namespace {

using namespace engine_test;
using namespace std::chrono_literals;

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// Waits until the file has grown past `bytes`; false after 20 s.
bool WaitForSize(const std::string& path, std::uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (SizeOf(path) <= bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(RealDeviceTest, AHitOnTheDefaultOutputReachesTheSoundServer) {
  if (std::system("pactl info >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no PulseAudio server (source scripts/start-pulse.sh)";

  TTempDir dir;
  const std::string recording = dir.File("recording.wav");
  const char* argv[] = {
      "parecord",        "-d",   "null.monitor", "--latency-msec=10", "--file-format=wav",
      recording.c_str(), nullptr};
  pid_t recorder = 0;
  ASSERT_EQ(
      posix_spawnp(&recorder, "parecord", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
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
  kill(recorder, SIGINT);
  int status = 0;
  waitpid(recorder, &status, 0);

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

}  // namespace
