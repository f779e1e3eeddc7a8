/*
 * Checks TOfflineMixer against Reference, a frame-by-frame sum of placed, gain-scaled sample data.
 * Renders in several block sizes must match it exactly, and so must a render with sources added
 * between renders. Other tests cover an empty mixer and twenty thousand placements sharing one
 * buffer and releasing it once played. They also cover the error codes for sources that cannot be
 * placed and conversions between seconds, bytes and whole frames.
 */
#include "engine/OfflineMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/SampleData.h"

namespace {

// Wraps the samples in a shared pointer so tests can watch, through use_count, how many placements
// the mixer still holds.
std::shared_ptr<const TSampleData> Data(int rate, int channels, std::vector<float> samples) {
  return std::make_shared<const TSampleData>(rate, channels, std::move(samples));
}

// Renders the whole mix in blocks of `block` frames.
std::vector<float> RenderAll(TOfflineMixer& mixer, TFrame block) {
  std::vector<float> out;
  std::vector<float> buffer(static_cast<std::size_t>(block * mixer.Channels()));
  // Render returns how many frames it filled, and 0 once the mix has ended; only those frames are
  // copied, since the last block may be short.
  while (const TFrame got = mixer.Render(buffer.data(), block))
    out.insert(out.end(), buffer.begin(), buffer.begin() + got * mixer.Channels());
  return out;
}

struct TPlacement {
  std::shared_ptr<const TSampleData> Data;
  TFrame Start;
  float Gain;
};

// The mix by its definition: every placement added frame by frame.
std::vector<float> Reference(const std::vector<TPlacement>& placements, int channels) {
  // The mix ends with the latest-ending placement: here a 3-frame stereo source at 40 gives 43.
  TFrame end = 0;
  for (const auto& p : placements) end = std::max(end, p.Start + p.Data->Frames());
  std::vector<float> out(static_cast<std::size_t>(end * channels), 0.0f);
  for (const auto& p : placements)
    for (TFrame f = 0; f < p.Data->Frames(); ++f)
      for (int c = 0; c < channels; ++c) {
        // A mono source feeds every output channel; otherwise the source channel with the same
        // number is read.
        const int from = p.Data->Channels == 1 ? 0 : c;
        out[static_cast<std::size_t>((p.Start + f) * channels + c)] +=
            p.Gain * p.Data->Samples[static_cast<std::size_t>(f * p.Data->Channels + from)];
      }
  return out;
}

TEST(OfflineMixerTest, PlacesSourcesAtExactFramesSumsOverlapsAndEndsWithTheLast) {
  auto mono = Data(44100, 1, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
  auto stereo = Data(44100, 2, {0.5f, -0.5f, 0.25f, -0.25f, 0.125f, -0.125f});
  const std::vector<TPlacement> placements = {
      {mono, 10, 1.0f}, {mono, 12, 2.0f},   {stereo, 13, 0.5f},
      {mono, 0, 0.0f},  {stereo, 40, 1.0f}, {mono, 29, 1.0f},
  };
  const std::vector<float> expected = Reference(placements, 2);
  // Blocks of 1, 7 and 64 frames: placements fall inside blocks and across their edges.
  for (TFrame block : {1, 7, 64}) {
    SCOPED_TRACE(block);
    TOfflineMixer mixer(44100, 2);
    for (const auto& p : placements) ASSERT_TRUE(mixer.AddSource(p.Data, p.Start, p.Gain));
    EXPECT_EQ(mixer.EndFrame(), 43);
    const std::vector<float> out = RenderAll(mixer, block);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    // Once every frame is rendered, the mixer is idle and has let go of all its placements.
    EXPECT_FALSE(mixer.IsActive());
    EXPECT_EQ(mixer.SourceCount(), 0u);
  }
  // Spot checks of the definition itself: frame 12 holds mono[2] + 2 x mono[0] on both sides.
  EXPECT_FLOAT_EQ(expected[24], 0.3f + 0.2f);
  EXPECT_FLOAT_EQ(expected[25], 0.3f + 0.2f);
}

TEST(OfflineMixerTest, AMixerWithoutSourcesHasEnded) {
  TOfflineMixer mixer(48000, 1);
  float buffer[16];
  EXPECT_FALSE(mixer.IsActive());
  // With nothing placed, even the first Render returns 0 frames.
  EXPECT_EQ(mixer.Render(buffer, 16), 0);
}

TEST(OfflineMixerTest, ThousandsOfPlacementsShareOneBuffer) {
  // A 100-frame click placed 20000 times, every 37 frames, with gains 0, 0.1 ... 0.4.
  std::vector<float> click(100, 0.0f);
  click[0] = 1.0f;
  auto data = Data(44100, 1, click);
  TOfflineMixer mixer(44100, 1);
  constexpr int Count = 20000;
  for (int i = 0; i < Count; ++i)
    ASSERT_TRUE(mixer.AddSource(data, TFrame{i} * 37, 0.1f * static_cast<float>(i % 5)));
  // One reference is held here, and the mixer holds one for each placement.
  EXPECT_EQ(data.use_count(), Count + 1);

  const std::vector<float> out = RenderAll(mixer, 65536);
  // The last click starts at 19999 x 37 = 739963 and lasts 100 frames, so the mix has 740063.
  ASSERT_EQ(out.size(), static_cast<std::size_t>((Count - 1) * 37 + 100));
  int wrong = 0;
  for (int i = 0; i < Count; ++i) {
    // Clicks overlap, but only their first frame is nonzero and no two start together, so each
    // start frame holds exactly its own gain and can be compared with !=.
    wrong += out[static_cast<std::size_t>(i) * 37] != 0.1f * static_cast<float>(i % 5);
    wrong += out[static_cast<std::size_t>(i) * 37 + 1] != 0.0f;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(data.use_count(), 1);  // every placement let go once played
}

TEST(OfflineMixerTest, SourcesAddedWhileRenderingMatchAllAtOnce) {
  auto tone = Data(44100, 2, std::vector<float>(600, 0.25f));
  std::vector<TPlacement> placements;
  for (int pass = 0; pass < 5; ++pass)
    for (TFrame hit : {0, 100, 250}) placements.push_back({tone, pass * 1000 + hit, 1.0f});
  const std::vector<float> expected = Reference(placements, 2);

  // One pass at a time; render up to where the next pass starts. The pass's sounds end at
  // frame 550 of 1000, so the mixer runs dry before each next pass and must resume silence.
  TOfflineMixer mixer(44100, 2);
  std::vector<float> out;
  std::vector<float> buffer(2 * 128);
  for (int pass = 0; pass < 5; ++pass) {
    for (std::size_t k = 0; k < 3; ++k) {
      const TPlacement& p = placements[static_cast<std::size_t>(pass) * 3 + k];
      ASSERT_TRUE(mixer.AddSource(p.Data, p.Start, p.Gain));
    }
    const TFrame nextPass = (pass + 1) * 1000;
    while (mixer.Position() < nextPass) {
      const TFrame got =
          mixer.Render(buffer.data(), std::min<TFrame>(128, nextPass - mixer.Position()));
      // Render returns 0 once the mixer runs dry; after the last pass this stops the output at
      // frame 4550, where Reference also ends.
      if (got == 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + got * 2);
    }
  }
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_EQ(out, expected);
}

TEST(OfflineMixerTest, RefusesSourcesItCannotPlace) {
  auto good = Data(44100, 2, {0.5f, 0.5f, 0.5f, 0.5f});
  TOfflineMixer mixer(44100, 2);
  // Two frames at 10, so the mix ends at 12.
  ASSERT_TRUE(mixer.AddSource(good, 10));
  std::vector<float> buffer(2 * 5);
  // Rendering 5 frames moves the position to 5, so any start before 5 has already been passed.
  ASSERT_EQ(mixer.Render(buffer.data(), 5), 5);

  struct TCase {
    const char* What;
    std::shared_ptr<const TSampleData> Data;
    TFrame Start;
    float Gain;
    TAudioError Error;
  };
  const TCase cases[] = {
      {"no data", nullptr, 20, 1.0f, TAudioError::Handle},
      {"no frames", Data(44100, 2, {}), 20, 1.0f, TAudioError::Handle},
      {"another rate", Data(48000, 2, {0.5f, 0.5f}), 20, 1.0f, TAudioError::Format},
      {"negative gain", good, 20, -0.5f, TAudioError::Illegal},
      {"gain not a number", good, 20, std::numeric_limits<float>::quiet_NaN(),
       TAudioError::Illegal},
      {"already rendered", good, 4, 1.0f, TAudioError::Illegal},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(mixer.AddSource(c.Data, c.Start, c.Gain));
    // Error reports the reason for the latest refusal.
    EXPECT_EQ(mixer.Error(), c.Error);
  }
  // Refused sources leave the mixer as it was.
  EXPECT_EQ(mixer.SourceCount(), 1u);
  EXPECT_EQ(mixer.EndFrame(), 12);
  EXPECT_TRUE(mixer.AddSource(good, 5));  // the next frame to render is still free
}

TEST(OfflineMixerTest, CountsPositionsInBytesOfItsFormatInWholeFrames) {
  struct TCase {
    int Rate;
    int Channels;
    TSampleFormat Format;
    double Seconds;
    std::int64_t Bytes;
  };
  // For 44100 Hz stereo Int16 a frame is 2 x 2 = 4 bytes, so one second is 44100 x 4 = 176400
  // bytes, and byte counts are whole frames times 4.
  const TCase cases[] = {
      {44100, 2, TSampleFormat::Int16, 1.0, 176400},
      {44100, 2, TSampleFormat::Int16, 0.125, 5512 * 4},  // a 16th at 120 bpm: 5512.5 frames
      {48000, 1, TSampleFormat::Float32, 0.5, 24000 * 4},
      {96000, 2, TSampleFormat::Float32, 0.001, 96 * 8},
      {88200, 1, TSampleFormat::Int16, 0.0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Seconds);
    TOfflineMixer mixer(c.Rate, c.Channels, c.Format);
    EXPECT_EQ(mixer.SecondsToBytes(c.Seconds), c.Bytes);
    // Byte counts that are whole frames survive the trip through frames unchanged.
    EXPECT_EQ(mixer.BytesToFrames(c.Bytes) * mixer.BytesPerFrame(), c.Bytes);
  }
  // A byte position lands on its frame.
  TOfflineMixer mixer(44100, 2, TSampleFormat::Int16);
  // 0.125 s becomes byte 22048, which is frame 5512, and the one-frame source there makes the mix
  // 5513 frames long.
  ASSERT_TRUE(mixer.AddSourceAtByte(Data(44100, 2, {1.0f, 1.0f}), mixer.SecondsToBytes(0.125)));
  std::vector<float> out = RenderAll(mixer, 1000);
  ASSERT_EQ(out.size(), 5513u * 2);
  EXPECT_EQ(out[5511 * 2], 0.0f);
  EXPECT_EQ(out[5512 * 2], 1.0f);
}

}  // namespace
