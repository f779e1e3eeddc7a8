#include "engine/AudioEngine.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "EngineFixture.h"
#include "engine/SampleData.h"

namespace {

using namespace engine_test;
using namespace std::chrono_literals;

// Waits until the output has mixed `frame`; false after 20 s (a stuck device, not a slow one).
bool WaitForFrame(TFrame frame) {
  const auto deadline = TClock::now() + 20s;
  while (TAudioEngine::Instance().CurrentFrame() < frame) {
    if (TClock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 441-frame mono sound: a click of 0.5, then a smaller one 10 frames later.
    std::vector<float> click = Click(441, 0, 0.5f, 1);
    click[10] = 0.25f;
    ClickPath = Dir.File("click.wav");
    WriteSound(ClickPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, click);
  }
  void TearDown() override {
    for (TSampleHandle sample : Loaded) Engine.SampleFree(sample);
    Engine.Free();
  }
  TSampleHandle Load(const std::string& path, int maxVoices = 32) {
    const TSampleHandle sample = Engine.SampleLoad(path, maxVoices);
    if (sample != 0) Loaded.push_back(sample);
    return sample;
  }

  TAudioEngine& Engine = TAudioEngine::Instance();
  TTempDir Dir;
  std::string ClickPath;
  std::vector<TSampleHandle> Loaded;
};

TEST_F(AudioEngineTest, CaptureHoldsEachVoiceAtItsFrameWithItsGain) {
  const std::string capture = Dir.File("capture.wav");
  ASSERT_TRUE(Engine.Init("capture:" + capture));
  EXPECT_EQ(Engine.LatencyFrames(), 2048);
  const TSampleHandle click = Load(ClickPath);
  ASSERT_NE(click, 0u);

  // One voice at a frame inside a block, one by clock time, one at a frame long mixed.
  const TFrame atFrame = Engine.CurrentFrame() + 8000 + 37;
  const TChannelHandle first = Engine.SampleGetChannel(click);
  ASSERT_TRUE(Engine.ChannelSetVolume(first, 0.8f));
  ASSERT_TRUE(Engine.ChannelPlayAtFrame(first, atFrame));

  const TClockTime when = TClock::now() + 400ms;
  const TChannelHandle second = Engine.SampleGetChannel(click);
  ASSERT_TRUE(Engine.ChannelSetVolume(second, 1.5f));
  ASSERT_TRUE(Engine.ChannelPlay(second, when));
  const TFrame byTime = Engine.FrameForTime(when);
  ASSERT_GT(byTime, atFrame + 441);

  ASSERT_TRUE(WaitForFrame(byTime + 1000));
  const TFrame late = Engine.CurrentFrame();
  const TChannelHandle third = Engine.SampleGetChannel(click);
  ASSERT_TRUE(Engine.ChannelPlayAtFrame(third, 0));
  // The next block the device mixes has not begun beyond this frame.
  const TFrame nextBlock = Engine.CurrentFrame();
  ASSERT_TRUE(WaitForFrame(nextBlock + 1000));
  Engine.Free();

  const TSampleData out = ReadSound(capture);
  ASSERT_EQ(out.Channels, 2);
  ASSERT_EQ(out.Rate, 44100);
  EXPECT_EQ(FirstAbove(out, 0.01f), atFrame);
  for (int c = 0; c < 2; ++c) {
    EXPECT_FLOAT_EQ(out.Samples[static_cast<std::size_t>(atFrame * 2 + c)], 0.4f);
    EXPECT_FLOAT_EQ(out.Samples[static_cast<std::size_t>((atFrame + 10) * 2 + c)], 0.2f);
    EXPECT_FLOAT_EQ(out.Samples[static_cast<std::size_t>(byTime * 2 + c)], 0.75f);
  }
  EXPECT_EQ(FirstAbove(out, 0.01f, atFrame + 11), byTime);
  // The voice for a frame already mixed starts at once: with the next block, not later.
  const TFrame atOnce = FirstAbove(out, 0.01f, byTime + 11);
  EXPECT_GE(atOnce, late);
  EXPECT_LE(atOnce, nextBlock);
  EXPECT_FLOAT_EQ(out.Samples[static_cast<std::size_t>(atOnce * 2)], 0.5f);
}

TEST_F(AudioEngineTest, ThirtyThirdVoiceOfASampleIsRefusedUntilOneEnds) {
  ASSERT_TRUE(Engine.Init("null"));
  const TSampleHandle click = Load(ClickPath);
  ASSERT_NE(click, 0u);
  const TFrame start = Engine.CurrentFrame() + 4096;
  for (int i = 0; i < 32; ++i) {
    const TChannelHandle channel = Engine.SampleGetChannel(click);
    ASSERT_NE(channel, 0u) << i;
    ASSERT_TRUE(Engine.ChannelPlayAtFrame(channel, start + i));
  }
  EXPECT_EQ(Engine.SampleVoices(click), 32);
  EXPECT_EQ(Engine.SampleGetChannel(click), 0u);
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::NoChannel);

  ASSERT_TRUE(WaitForFrame(start + 32 + 441 + 256));
  EXPECT_EQ(Engine.ActiveVoices(), 0);
  EXPECT_NE(Engine.SampleGetChannel(click), 0u);
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Ok);
  EXPECT_EQ(Engine.SampleVoices(click), 1);
}

TEST_F(AudioEngineTest, UnplayedVoicesGiveWayToNewRequests) {
  ASSERT_TRUE(Engine.Init("null"));
  const TSampleHandle click = Load(ClickPath, 2);
  const TChannelHandle a = Engine.SampleGetChannel(click);
  const TChannelHandle b = Engine.SampleGetChannel(click);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  const TChannelHandle c = Engine.SampleGetChannel(click);
  ASSERT_NE(c, 0u);
  EXPECT_FALSE(Engine.ChannelPlay(a));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);
  EXPECT_TRUE(Engine.ChannelPlay(c));
  EXPECT_EQ(Engine.SampleVoices(click), 1);
}

TEST_F(AudioEngineTest, AVoiceReservedOnAnotherThreadIsTakenOnlyOnceAbandoned) {
  ASSERT_TRUE(Engine.Init("null"));
  const TSampleHandle click = Load(ClickPath, 1);
  ASSERT_NE(click, 0u);
  auto requestElsewhere = [&] {
    TChannelHandle channel = 0;
    TAudioError error = TAudioError::Unknown;
    std::thread([&] {
      channel = Engine.SampleGetChannel(click);
      error = AudioErrorGetCode();
    }).join();
    return std::pair(channel, error);
  };

  // Between our get-channel and play another thread asks: it is refused, our voice plays.
  const TChannelHandle fresh = Engine.SampleGetChannel(click);
  ASSERT_NE(fresh, 0u);
  EXPECT_EQ(requestElsewhere(), std::pair(TChannelHandle{0}, TAudioError::NoChannel));
  EXPECT_TRUE(Engine.ChannelPlay(fresh));
  ASSERT_TRUE(WaitForFrame(Engine.CurrentFrame() + 441 + 512));

  // A voice left unplayed for over a second has been given up: the other thread gets it.
  const TChannelHandle abandoned = Engine.SampleGetChannel(click);
  ASSERT_NE(abandoned, 0u);
  std::this_thread::sleep_for(1100ms);
  const auto [taken, error] = requestElsewhere();
  EXPECT_NE(taken, 0u);
  EXPECT_EQ(error, TAudioError::Ok);
  EXPECT_FALSE(Engine.ChannelPlay(abandoned));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);
}

TEST_F(AudioEngineTest, FreeingASampleStopsItsVoicesAndLetsGoOfItsAudioAfterwards) {
  ASSERT_TRUE(Engine.Init("null"));
  const std::string longPath = Dir.File("long.wav");
  WriteSound(longPath, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, Tone(88200, 44100, 440, 0.5f, 2));
  const TSampleHandle sample = Engine.SampleLoad(longPath);
  ASSERT_NE(sample, 0u);
  std::weak_ptr<const TSampleData> audio = Engine.SampleData(sample);
  const TChannelHandle channel = Engine.SampleGetChannel(sample);
  ASSERT_TRUE(Engine.ChannelPlay(channel));
  const TFrame started = Engine.CurrentFrame();
  ASSERT_TRUE(WaitForFrame(started + 512));
  ASSERT_EQ(Engine.ActiveVoices(), 1);

  ASSERT_TRUE(Engine.SampleFree(sample));
  EXPECT_EQ(Engine.SampleData(sample), nullptr);
  EXPECT_FALSE(Engine.SampleFree(sample));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);
  // The voice stops well before its two seconds are over; only then is its audio let go.
  const auto deadline = TClock::now() + 20s;
  while (Engine.ActiveVoices() > 0 && TClock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(Engine.ActiveVoices(), 0);
  EXPECT_LT(Engine.CurrentFrame() - started, 88200);
  Engine.SampleVoices(sample);  // any call lets the engine collect finished voices
  EXPECT_TRUE(audio.expired());
}

TEST_F(AudioEngineTest, CallsReportTheirErrorsPerThread) {
  const TSampleHandle click = Load(ClickPath);
  ASSERT_NE(click, 0u);
  // Loaded without an output: decoded for 44.1 kHz stereo.
  ASSERT_EQ(Engine.SampleData(click)->Channels, 2);
  EXPECT_EQ(Engine.SampleGetChannel(click), 0u);
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Init);

  EXPECT_FALSE(Engine.Init("no-such-device"));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Driver);
  EXPECT_FALSE(Engine.Init("capture:" + Dir.File("missing-folder/out.wav")));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Create);
  EXPECT_FALSE(Engine.Init("null", 10));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Format);
  EXPECT_FALSE(Engine.IsOpen());

  ASSERT_TRUE(Engine.Init("null", 48000));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Ok);
  EXPECT_FALSE(Engine.Init("null"));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::AlreadyInit);
  // Samples loaded before follow the output's rate.
  EXPECT_EQ(Engine.SampleData(click)->Rate, 48000);
  EXPECT_NEAR(static_cast<double>(Engine.SampleData(click)->Frames()), 441.0 * 48000 / 44100, 1.0);

  EXPECT_EQ(Engine.SampleLoad(ClickPath, 0), 0u);
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Illegal);
  EXPECT_EQ(Engine.SampleLoad(Dir.File("missing.wav")), 0u);
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::FileOpen);
  EXPECT_EQ(Engine.SampleGetChannel(click + 1000), 0u);
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);
  EXPECT_FALSE(Engine.ChannelPlay(0));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);

  const TChannelHandle channel = Engine.SampleGetChannel(click);
  ASSERT_NE(channel, 0u);
  EXPECT_FALSE(Engine.ChannelSetVolume(channel, -1.0f));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Illegal);
  EXPECT_TRUE(Engine.ChannelSetVolume(channel, 2.5f));

  // Another thread's failure is its own.
  std::thread([&] {
    EXPECT_FALSE(Engine.ChannelPlay(12345));
    EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);
  }).join();
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Ok);

  // Closing the output ends every voice: old channel handles are stale.
  Engine.Free();
  EXPECT_FALSE(Engine.IsOpen());
  EXPECT_EQ(Engine.CurrentFrame(), 0);
  EXPECT_FALSE(Engine.ChannelSetVolume(channel, 1.0f));
  EXPECT_EQ(AudioErrorGetCode(), TAudioError::Handle);
}

TEST_F(AudioEngineTest, ThreadsPlayingTheSameSampleAtOnceKeepCountsRight) {
  ASSERT_TRUE(Engine.Init("null"));
  const TSampleHandle click = Load(ClickPath);
  ASSERT_NE(click, 0u);
  std::atomic<int> played{0};
  std::atomic<int> refused{0};
  auto player = [&] {
    for (int i = 0; i < 300; ++i) {
      const TChannelHandle channel = Engine.SampleGetChannel(click);
      if (channel == 0) {
        refused += AudioErrorGetCode() == TAudioError::NoChannel;
        continue;
      }
      Engine.ChannelSetVolume(channel, 0.1f);
      played += Engine.ChannelPlay(channel, TClock::now()) ? 1 : 0;
      if (i % 50 == 0) std::this_thread::sleep_for(2ms);
    }
  };
  std::thread a(player);
  std::thread b(player);
  player();
  a.join();
  b.join();
  // Every voice a thread got is played: no thread's request takes another's reserved voice.
  EXPECT_EQ(played + refused, 900);
  EXPECT_GE(played, 32);
  // Every voice was due by now (latency included); wait until the last has played out.
  ASSERT_TRUE(WaitForFrame(Engine.FrameForTime(TClock::now()) + 441 + 256));
  EXPECT_EQ(Engine.ActiveVoices(), 0);
  EXPECT_EQ(Engine.SampleVoices(click), 0);
}

}  // namespace
