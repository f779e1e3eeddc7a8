/*
 * Checks TSampleDecoder end to end by writing real sound files with the fixture's WriteSound and
 * decoding them back at a chosen output rate and channel count. Most cases write the same test
 * signal from Burst, so length, onset and level can be measured with FirstAbove and PeakOf after
 * codec decoding, resampling or channel folding. Every refusal is checked twice, through Decode
 * and through Probe, and each must leave a null result or false together with an Error, an exact
 * Reason and a nonempty ErrorText. Hand-built headers from WavBytes reach cases WriteSound cannot
 * produce, and a float file holding non-finite values checks that they decode as silence.
 */
#include "engine/SampleDecoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>

#include "EngineFixture.h"
#include "engine/SampleData.h"

namespace {

using namespace engine_test;

// 0.5 s at 44.1 kHz: 0.1 s of silence, then a 1 kHz burst at 0.5 (starting on its peak) for
// 0.2 s, then silence.
constexpr int BurstRate = 44100;
// At 44100 Hz, 22050 frames are the 0.5 s total, 4410 frames are the 0.1 s lead-in and 8820 frames
// are the 0.2 s burst.
constexpr TFrame BurstFrames = 22050;
constexpr TFrame BurstStart = 4410;
constexpr TFrame BurstLength = 8820;

// Scales the 44.1 kHz frame counts to any rate with integer arithmetic. At 22050 Hz, for example,
// the start is 4410 * 22050 / 44100 = 2205 frames. Samples are interleaved, and every channel
// carries the same value.
std::vector<float> Burst(int rate, int channels) {
  const TFrame frames = BurstFrames * rate / BurstRate;
  const TFrame start = BurstStart * rate / BurstRate;
  const TFrame length = BurstLength * rate / BurstRate;
  std::vector<float> samples(static_cast<std::size_t>(frames * channels), 0.0f);
  for (TFrame f = 0; f < length; ++f) {
    // A cosine makes the burst's frame 0 equal to 0.5, so the very first burst frame already
    // exceeds the 0.25 threshold FirstAbove looks for, and lossless formats give an exact onset.
    const auto v = static_cast<float>(0.5 * std::cos(2.0 * std::numbers::pi * 1000.0 * f / rate));
    for (int c = 0; c < channels; ++c)
      samples[static_cast<std::size_t>((start + f) * channels + c)] = v;
  }
  return samples;
}

struct TFormatCase {
  const char* Name;
  int Format;
  bool Lossy;
};

// Each format is written and decoded at 44.1 kHz stereo, so nothing but the codec stands between
// the written and the decoded samples.
TEST(SampleDecoderTest, DecodesEveryFormatWithItsLengthOnsetAndLevel) {
  const TFormatCase cases[] = {
      {"burst.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
      {"burst.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
      {"burst.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
      {"burst.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
  };
  TTempDir dir;
  for (const TFormatCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File(c.Name);
    WriteSound(path, c.Format, BurstRate, 2, Burst(BurstRate, 2));
    TSampleDecoder decoder(44100, 2);
    auto data = decoder.Decode(path);
    ASSERT_NE(data, nullptr) << decoder.ErrorText();
    EXPECT_EQ(decoder.Error(), TAudioError::Ok);
    EXPECT_EQ(data->Rate, 44100);
    EXPECT_EQ(data->Channels, 2);
    // The exact frame count is required for every format, the lossy ones included.
    EXPECT_EQ(data->Frames(), BurstFrames);
    // Lossy codecs smear the edge by a few frames and the level by a few percent.
    const TFrame onsetTolerance = c.Lossy ? 16 : 0;
    const float levelTolerance = c.Lossy ? 0.05f : 0.001f;
    EXPECT_NEAR(FirstAbove(*data, 0.25f), BurstStart, onsetTolerance);
    const TFrame middle = BurstStart + BurstLength / 2;
    // Here middle is 4410 + 4410 = 8820. The window reaches 441 frames (10 ms, ten periods of the
    // 1 kHz tone) to each side, so it surely holds peaks, and both channels are checked.
    EXPECT_NEAR(PeakOf(*data, 0, middle - 441, middle + 441), 0.5f, levelTolerance);
    EXPECT_NEAR(PeakOf(*data, 1, middle - 441, middle + 441), 0.5f, levelTolerance);
    // From 500 frames past the burst's end to the end of the file, only codec residue below 0.02
    // may remain.
    EXPECT_LT(PeakOf(*data, 0, BurstStart + BurstLength + 500, BurstFrames), 0.02f);
  }
}

TEST(SampleDecoderTest, ResamplingKeepsDurationOnsetAndLevel) {
  struct TCase {
    int From;
    int To;
  };
  // These pairs cover upsampling, downsampling and ratios of 2 and above.
  const TCase cases[] = {{44100, 48000}, {22050, 44100}, {48000, 44100}, {44100, 96000}};
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To));
    const std::string path = dir.File("burst" + std::to_string(c.From) + ".wav");
    const std::vector<float> source = Burst(c.From, 1);
    WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.From, 1, source);
    TSampleDecoder decoder(c.To, 1);
    auto data = decoder.Decode(path);
    ASSERT_NE(data, nullptr) << decoder.ErrorText();
    EXPECT_EQ(data->Rate, c.To);
    // For 22050 -> 44100 the scale is 2.0. The source has 22050 * 22050 / 44100 = 11025 frames, so
    // the output must have 22050 frames, give or take one.
    const double scale = static_cast<double>(c.To) / c.From;
    EXPECT_NEAR(static_cast<double>(data->Frames()), static_cast<double>(source.size()) * scale,
                1.0);
    // The burst starts on a peak; the resampler's ringing stays well under half of it.
    const auto start = static_cast<double>(BurstStart * c.From / BurstRate) * scale;
    // The start is BurstStart scaled to the source rate, then to the output rate. For 48000 ->
    // 44100 that is 4410 * 48000 / 44100 = 4800 source frames, which become 4800 * 44100 / 48000 =
    // 4410 output frames.
    EXPECT_NEAR(static_cast<double>(FirstAbove(*data, 0.25f)), start, 2.0);
    // The middle of the burst lies 0.1 s past its start. The peak window reaches c.To / 100
    // frames, which is 10 ms, to each side.
    const auto middle = static_cast<TFrame>(start + 0.1 * c.To);
    EXPECT_NEAR(PeakOf(*data, 0, middle - c.To / 100, middle + c.To / 100), 0.5f, 0.005f);
  }
}

// Each case repeats its frame 100 times and decodes at 44.1 kHz, so no resampling is involved.
// Only channel conversion can change the values.
TEST(SampleDecoderTest, SpreadsMonoAndFoldsWiderSourcesByAveraging) {
  struct TCase {
    std::vector<float> Frame;  // one source frame, repeated
    int OutChannels;
    std::vector<float> Expected;
  };
  const TCase cases[] = {
      {{0.25f}, 2, {0.25f, 0.25f}},                 // mono sounds fully on both sides
      {{0.2f, 0.6f}, 1, {0.4f}},                    // stereo into mono: the average
      {{0.1f, 0.2f, 0.3f, 0.6f}, 1, {0.3f}},        // four channels into mono
      {{0.1f, 0.2f, 0.3f, 0.6f}, 2, {0.2f, 0.4f}},  // four into two: 0+2 and 1+3
      {{0.1f, -0.3f}, 2, {0.1f, -0.3f}},            // unchanged
  };
  TTempDir dir;
  int n = 0;
  for (const TCase& c : cases) {
    const int channels = static_cast<int>(c.Frame.size());
    SCOPED_TRACE(std::to_string(channels) + " -> " + std::to_string(c.OutChannels));
    std::vector<float> samples;
    // The frame is appended 100 times, which gives an interleaved file of 100 frames with the
    // case's channel count.
    for (int f = 0; f < 100; ++f) samples.insert(samples.end(), c.Frame.begin(), c.Frame.end());
    const std::string path = dir.File("ch" + std::to_string(n++) + ".wav");
    WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, channels, samples);
    auto data = TSampleDecoder(44100, c.OutChannels).Decode(path);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->Channels, c.OutChannels);
    ASSERT_EQ(data->Frames(), 100);
    for (int ch = 0; ch < c.OutChannels; ++ch) {
      // Both the first and the last output frame are compared, so the conversion must hold from
      // one end of the file to the other.
      EXPECT_FLOAT_EQ(data->Samples[static_cast<std::size_t>(ch)], c.Expected[ch]) << ch;
      EXPECT_FLOAT_EQ(data->Samples[static_cast<std::size_t>(99 * c.OutChannels + ch)],
                      c.Expected[ch]);
    }
  }
}

// A canonical 44-byte WAV header (PCM) with the given fields, followed by `dataBytes` zeros.
std::string WavBytes(std::uint16_t channels, std::uint32_t rate, std::uint32_t dataSize,
                     std::size_t dataBytes) {
  // Fields are appended little-endian, as RIFF stores them. The data size the header claims and
  // the bytes that really follow are separate arguments, so a test can make them disagree.
  std::string out;
  auto put32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  out += "RIFF";
  // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus the
  // claimed data.
  put32(36 + dataSize);
  out += "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(channels);
  put32(rate);
  // The byte rate and the block align assume 16-bit samples, so each channel takes 2 bytes per
  // frame.
  put32(rate * channels * 2);
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  out += "data";
  put32(dataSize);
  out.append(dataBytes, '\0');
  return out;
}

// FIFOs, links to them and devices: SampleDecoder_posix_test.cpp.
TEST(SampleDecoderTest, RefusesBadFilesWithAReason) {
  TTempDir dir;
  const std::string good = dir.File("good.wav");
  WriteSound(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, Burst(44100, 2));
  const std::string goodBytes = ReadBytes(good);
  // A directory with a sound file's name, used by the "not a file" case.
  std::filesystem::create_directories(dir.Path / "folder.wav");
  // This gives 33 channels of 100 frames at 2 bytes each, 6600 data bytes that really follow. Only
  // the channel count is at fault.
  std::string wide = WavBytes(33, 44100, 33 * 2 * 100, 33 * 2 * 100);

  struct TCase {
    const char* What;
    std::string Path;
    TAudioError Error;
    std::string Reason;
  };
  // Each case names the Error category and the exact Reason string, and Decode and Probe must both
  // report them.
  const TCase cases[] = {
      {"missing", dir.File("missing.wav"), TAudioError::FileOpen, "not found"},
      {"below a file", good + "/x.wav", TAudioError::FileOpen, "not found"},
      {"empty path", "", TAudioError::FileOpen, "not found"},
      {"a folder", dir.File("folder.wav"), TAudioError::FileOpen, "not a file"},
      {"empty", dir.WriteBytes("empty.wav", ""), TAudioError::FileFormat, "empty"},
      {"text", dir.WriteBytes("text.wav", "This is not a sound at all.\n"), TAudioError::FileFormat,
       "not audio or damaged"},
      {"header cut short", dir.WriteBytes("cut.wav", goodBytes.substr(0, 30)),
       TAudioError::FileFormat, "not audio or damaged"},
      {"no frames", dir.WriteBytes("zero.wav", WavBytes(2, 44100, 0, 0)), TAudioError::FileFormat,
       "no audio"},
      {"absurd data size", dir.WriteBytes("huge.wav", WavBytes(2, 44100, 0xFFFFFFF0u, 0)),
       TAudioError::FileFormat, "no audio"},
      {"33 channels", dir.WriteBytes("wide.wav", wide), TAudioError::FileFormat,
       "too many channels"},
      {"absurd rate", dir.WriteBytes("rate.wav", WavBytes(2, 0x7FFFFFF0u, 400, 400)),
       TAudioError::FileFormat, "unsupported sample rate"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSampleDecoder decoder(44100, 2);
    EXPECT_EQ(decoder.Decode(c.Path), nullptr);
    EXPECT_EQ(decoder.Error(), c.Error);
    EXPECT_EQ(decoder.Reason(), c.Reason);
    EXPECT_FALSE(decoder.ErrorText().empty());
    // The header alone tells the same.
    TSampleDecoder prober(44100, 2);
    EXPECT_FALSE(prober.Probe(c.Path));
    EXPECT_EQ(prober.Reason(), c.Reason);
  }
  // 100 s at 1 kHz is 200 KB on the disk but more than a decoded sound may hold at 768 kHz.
  const std::string slow = dir.WriteBytes("slow.wav", WavBytes(1, 1000, 200000, 200000));
  // The file holds 200000 bytes of 16-bit mono, which is 100000 frames or 100 s at 1 kHz. At 768
  // kHz that becomes 76.8 million frames, and both entry points must refuse it as "too long". At
  // 44.1 kHz it becomes 4.41 million frames, and Probe accepts it.
  for (const bool probe : {false, true}) {
    TSampleDecoder fast(768000, 1);
    EXPECT_FALSE(probe ? fast.Probe(slow) : fast.Decode(slow) != nullptr);
    EXPECT_EQ(fast.Reason(), "too long");
    EXPECT_TRUE(TSampleDecoder(44100, 1).Probe(slow));
  }

  // After a successful Probe, the Reason is empty and OpenedSize equals the file's byte count.
  TSampleDecoder decoder(44100, 2);
  EXPECT_TRUE(decoder.Probe(good));
  EXPECT_EQ(decoder.Reason(), "");
  EXPECT_EQ(decoder.OpenedSize(), static_cast<std::int64_t>(goodBytes.size()));
}

TEST(SampleDecoderTest, PlaysWhatThereIsOfAWavCutInsideItsData) {
  TTempDir dir;
  const std::string good = dir.File("good.wav");
  WriteSound(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, Burst(44100, 2));
  const std::string bytes = ReadBytes(good);
  // Half of the frames survive; the header still claims all of them.
  const std::string cut = dir.WriteBytes("cut.wav", bytes.substr(0, 44 + BurstFrames * 2));
  // The cut keeps the 44 header bytes plus BurstFrames * 2 data bytes. At 4 bytes per 16-bit
  // stereo frame, that is 11025 frames, which is BurstFrames / 2.
  auto data = TSampleDecoder(44100, 2).Decode(cut);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Frames(), BurstFrames / 2);
  // The burst starts at frame 4410, well inside the surviving half, so the onset is unchanged.
  EXPECT_EQ(FirstAbove(*data, 0.25f), BurstStart);
}

}  // namespace

// A float file can hold anything: NaN, infinities and values no recording has. They decode as
// silence, so no mix and no float output ever carries them; loud but real values are kept.
TEST(SampleDecoderTest, NonFiniteAndAbsurdValuesDecodeAsSilence) {
  constexpr float Inf = std::numeric_limits<float>::infinity();
  struct TCase {
    float Stored;
    float Decoded;
  };
  // MaxMagnitude passes unchanged, while ±1001 and ±1e30 must become 0. The value 4.0 stays, as a
  // loud but real sample.
  const TCase cases[] = {
      {0.5f, 0.5f},     {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {-0.25f, -0.25f}, {Inf, 0.0f},
      {-Inf, 0.0f},     {1e30f, 0.0f},
      {-1e30f, 0.0f},   {TSampleDecoder::MaxMagnitude, TSampleDecoder::MaxMagnitude},
      {1001.0f, 0.0f},  {-1001.0f, 0.0f},
      {4.0f, 4.0f},     {-0.75f, -0.75f},
  };
  std::vector<float> stored;
  for (const TCase& c : cases) stored.push_back(c.Stored);
  TTempDir dir;
  const std::string path = dir.File("hostile.wav");
  WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, stored);
  // The file really holds them.
  const TSampleData raw = ReadSound(path);
  // ReadSound reads the stored samples without going through the decoder, so these assertions show
  // that the file really contains NaN and infinity.
  ASSERT_EQ(raw.Samples.size(), stored.size());
  ASSERT_TRUE(std::isnan(raw.Samples[1]));
  ASSERT_EQ(raw.Samples[3], Inf);

  // At 44.1 kHz mono the decoder neither resamples nor converts channels, so the stored values map
  // one to one, in order, onto the decoded samples.
  TSampleDecoder same(44100, 1);
  const auto data = same.Decode(path);
  ASSERT_NE(data, nullptr) << same.ErrorText();
  ASSERT_EQ(data->Samples.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(data->Samples[i], cases[i].Decoded) << "value " << i << ": " << cases[i].Stored;

  // Converted to another rate and channel count, nothing non-finite is smeared around.
  TSampleDecoder other(48000, 2);
  // Decoding at 48 kHz stereo makes the file pass through both resampling and mono spreading
  // before the finiteness check.
  const auto converted = other.Decode(path);
  ASSERT_NE(converted, nullptr) << other.ErrorText();
  ASSERT_FALSE(converted->Samples.empty());
  for (float v : converted->Samples) ASSERT_TRUE(std::isfinite(v));
}
