/*
 * Drives TVoiceMixer directly with plain float buffers, mixing blocks of 256 stereo frames and
 * checking where each voice's samples land in the joined output. Start, SetGain and Stop are
 * expected to take effect only when the next block is mixed. Once QueueCapacity commands are
 * waiting, further commands are refused until a Mix call drains the queue. A two-thread test pairs
 * a control loop that reuses voices after HasEnded with a thread that only calls Mix, so
 * ThreadSanitizer can watch what they share.
 */
#include "engine/VoiceMixer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr int Block = 256;

struct TOutput {
  std::vector<float> Samples;
  // The output is interleaved stereo, so channel c of frame f sits at index f * 2 + c.
  float At(TFrame frame, int channel) const {
    return Samples[static_cast<std::size_t>(frame * 2 + channel)];
  }
};

// Mixes `blocks` blocks of a stereo mixer into one buffer.
TOutput MixBlocks(TVoiceMixer& mixer, int blocks) {
  TOutput out;
  std::vector<float> block(2 * Block);
  for (int i = 0; i < blocks; ++i) {
    mixer.Mix(block.data(), Block);
    out.Samples.insert(out.Samples.end(), block.begin(), block.end());
  }
  return out;
}

TEST(VoiceMixerTest, StartsVoicesOnTheirFrameAndStopsOrRescalesThemBetweenBlocks) {
  const std::vector<float> mono(1000, 0.5f);
  const std::vector<float> stereo = {0.25f, -0.25f, 0.25f, -0.25f};
  TVoiceMixer mixer(2);
  ASSERT_TRUE(mixer.Start(0, mono.data(), 1000, 1, 1.0f, 300));       // inside the 2nd block
  // At gain 2.0 the stereo pair gives ±0.5. It starts on frame 255, so its two frames fall on 255
  // and 256, in different blocks, and it has ended once the second block is mixed.
  ASSERT_TRUE(mixer.Start(1, stereo.data(), 2, 2, 2.0f, Block - 1));  // across a block edge
  TOutput out = MixBlocks(mixer, 2);
  EXPECT_EQ(mixer.MixedFrames(), 2 * Block);
  EXPECT_EQ(out.At(299, 0), 0.0f);
  EXPECT_EQ(out.At(300, 0), 0.5f);
  EXPECT_EQ(out.At(300, 1), 0.5f);  // mono sounds fully on both sides
  EXPECT_EQ(out.At(Block - 2, 0), 0.0f);
  EXPECT_EQ(out.At(Block - 1, 0), 0.5f);
  EXPECT_EQ(out.At(Block - 1, 1), -0.5f);
  EXPECT_EQ(out.At(Block, 1), -0.5f);
  EXPECT_EQ(out.At(Block + 1, 1), 0.0f);
  EXPECT_TRUE(mixer.HasEnded(1));
  EXPECT_FALSE(mixer.HasEnded(0));
  EXPECT_EQ(mixer.ActiveVoices(), 1);

  // A new gain applies from the next block on; a voice due long ago starts with it.
  ASSERT_TRUE(mixer.SetGain(0, 0.5f));
  // Voice 2 was due at frame 5 but is started after 512 frames have been mixed. The next block's
  // frame 0 therefore holds 0.5 * 0.5 from voice 0 plus 0.5 * 0.1 from voice 2.
  ASSERT_TRUE(mixer.Start(2, mono.data(), 1000, 1, 0.1f, 5));
  out = MixBlocks(mixer, 1);
  EXPECT_FLOAT_EQ(out.At(0, 0), 0.25f + 0.05f);
  EXPECT_EQ(mixer.ActiveVoices(), 2);

  ASSERT_TRUE(mixer.Stop(0));
  ASSERT_TRUE(mixer.Stop(2));
  out = MixBlocks(mixer, 1);
  EXPECT_EQ(out.At(0, 0), 0.0f);
  EXPECT_TRUE(mixer.HasEnded(0));
  EXPECT_TRUE(mixer.HasEnded(2));
  EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(VoiceMixerTest, AFullQueueRefusesCommandsUntilTheNextBlock) {
  const std::vector<float> mono(10, 0.5f);
  TVoiceMixer mixer(2);
  // Harmless SetGain commands fill the queue, so the next command finds no room.
  for (std::size_t i = 0; i < TVoiceMixer::QueueCapacity; ++i) ASSERT_TRUE(mixer.SetGain(0, 1.0f));
  EXPECT_FALSE(mixer.Start(1, mono.data(), 10, 1, 1.0f, 0));
  EXPECT_TRUE(mixer.HasEnded(1));
  MixBlocks(mixer, 1);
  EXPECT_TRUE(mixer.Start(1, mono.data(), 10, 1, 1.0f, 0));
  // A voice index of PoolSize is refused even though the queue now has room.
  EXPECT_FALSE(mixer.Start(TVoiceMixer::PoolSize, mono.data(), 10, 1, 1.0f, 0));
}

// For ThreadSanitizer: one control thread starting and reclaiming voices while another mixes.
TEST(VoiceMixerTest, ControlAndAudioThreadsShareOnlyTheQueueAndEndFlags) {
  const std::vector<float> mono(300, 0.01f);
  TVoiceMixer mixer(2);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> block(2 * Block);
    while (!done.load()) mixer.Mix(block.data(), Block);
  });
  int started = 0;
  // busy marks the voices this thread has started. A voice is started again only after HasEnded
  // reports it finished.
  std::vector<bool> busy(64, false);
  while (started < 5000) {
    for (int voice = 0; voice < 64; ++voice) {
      if (busy[static_cast<std::size_t>(voice)] && !mixer.HasEnded(voice)) continue;
      busy[static_cast<std::size_t>(voice)] =
          mixer.Start(voice, mono.data(), 300, 1, 1.0f, mixer.MixedFrames() + voice);
      started += busy[static_cast<std::size_t>(voice)] ? 1 : 0;
    }
    std::this_thread::yield();
  }
  for (int voice = 0; voice < 64; ++voice)
    while (!mixer.HasEnded(voice)) std::this_thread::yield();
  done = true;
  audio.join();
  EXPECT_EQ(mixer.ActiveVoices(), 0);
}

}  // namespace
