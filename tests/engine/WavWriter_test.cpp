/*
 * Checks TWavWriter by writing files and reading them back through libsndfile, through their raw
 * bytes and, when it is installed, through soxi. Covered are every tested rate, channel count and
 * sample format, the exact byte layout of the 16-bit and float headers, and the conversion to 16
 * bits, which clips and rounds halves to even. TOfflineMixer feeds the clipping test, so values
 * above full scale reach the writer. Failures are provoked with a missing folder, /dev/full and a
 * lowered RLIMIT_FSIZE, and must surface through Error, ErrorText and SystemError.
 */
#include "engine/WavWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "engine/OfflineMixer.h"
#include "engine/SampleData.h"

namespace {

using namespace engine_test;

struct TFileFacts {
  SF_INFO Info{};
  std::vector<short> Shorts;
};

// Reads the samples as 16-bit integers, so the stored PCM codes are seen without float scaling. If
// the file cannot be opened, it returns empty Shorts and a zeroed Info.
TFileFacts ReadShorts(const std::string& path) {
  TFileFacts facts;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &facts.Info);
  if (!file) return facts;
  facts.Shorts.resize(static_cast<std::size_t>(facts.Info.frames * facts.Info.channels));
  sf_readf_short(file, facts.Shorts.data(), facts.Info.frames);
  sf_close(file);
  return facts;
}

TEST(WavWriterTest, WritesEveryRateChannelCountAndSampleFormat) {
  TTempDir dir;
  const std::vector<float> frame = {0.5f, -0.25f};
  // Four rates times two channel counts times two formats make 16 files.
  for (int rate : {44100, 48000, 88200, 96000})
    for (int channels : {1, 2})
      for (TSampleFormat format : {TSampleFormat::Int16, TSampleFormat::Float32}) {
        const bool is16 = format == TSampleFormat::Int16;
        const std::string name = std::to_string(rate) + "-" + std::to_string(channels) +
                                 (is16 ? "-16" : "-float") + ".wav";
        SCOPED_TRACE(name);
        std::vector<float> samples;
        // Mono files take only the 0.5, stereo files both values. Both 0.5 and -0.25 are exact in
        // 16 bits, so exact equality can hold for both formats.
        for (int f = 0; f < 1000; ++f)
          samples.insert(samples.end(), frame.begin(), frame.begin() + channels);
        TWavWriter writer;
        ASSERT_TRUE(writer.Open(dir.File(name), rate, channels, format)) << writer.ErrorText();
        // In two pieces, as an export writes block after block.
        ASSERT_TRUE(writer.Write(samples.data(), 300));
        ASSERT_TRUE(writer.Write(samples.data() + 300 * channels, 700));
        EXPECT_EQ(writer.FramesWritten(), 1000);
        ASSERT_TRUE(writer.Close());

        const TSampleData back = ReadSound(dir.File(name));
        SF_INFO info{};
        SNDFILE* file = sf_open(dir.File(name).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        sf_close(file);
        // The check requires a WAV container with the subtype matching the requested format.
        EXPECT_EQ(info.format, SF_FORMAT_WAV | (is16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT));
        EXPECT_EQ(back.Rate, rate);
        ASSERT_EQ(back.Channels, channels);
        ASSERT_EQ(back.Frames(), 1000);
        for (int c = 0; c < channels; ++c) {
          EXPECT_EQ(back.Samples[static_cast<std::size_t>(c)], frame[c]);
          EXPECT_EQ(back.Samples[static_cast<std::size_t>(999 * channels + c)], frame[c]);
        }
      }
}

// Puts together size bytes from offset at, with the last byte in the file as the most significant.
// For example, the bytes 0x10 0x00 give 16.
std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// What sox says on stderr about a file it reads (its warnings), or nullopt without sox.
std::optional<std::string> SoxComplaints(const std::string& path) {
  // Returns nullopt when soxi is not found, so the check is skipped rather than failed.
  if (std::system("command -v soxi >/dev/null 2>&1") != 0) return std::nullopt;
  // With this redirection order, stderr goes into the pipe and stdout is discarded, so only soxi's
  // warnings are captured.
  const std::string command = "soxi '" + path + "' 2>&1 >/dev/null";
  std::string said;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
    ::pclose(pipe);
  }
  return said;
}

// A float file carries the 18-byte "fmt " chunk of a non-integer format and a "fact" chunk
// with its frame count; a 16-bit file the plain 16-byte PCM form. Readers take both quietly.
TEST(WavWriterTest, HeadersAreTheStandardFormsReadersTakeWithoutWarning) {
  TTempDir dir;
  const std::vector<float> samples(2 * 1001, 0.125f);
  struct TCase {
    TSampleFormat Format;
    std::uint32_t FmtBytes, Tag, Bits;
    std::size_t DataAt;
  };
  // The float header is 14 bytes longer, 2 for cbSize and 12 for the fact chunk, so its data
  // starts at 58 instead of 44.
  for (const TCase& c :
       {TCase{TSampleFormat::Int16, 16, 1, 16, 44}, TCase{TSampleFormat::Float32, 18, 3, 32, 58}}) {
    const std::string path = dir.File(c.Bits == 16 ? "pcm.wav" : "float.wav");
    SCOPED_TRACE(path);
    TWavWriter writer;
    ASSERT_TRUE(writer.Open(path, 48000, 2, c.Format));
    ASSERT_TRUE(writer.Write(samples.data(), 1001));
    ASSERT_TRUE(writer.Close());
    const std::string bytes = ReadBytes(path);
    // 1001 stereo frames take 4004 bytes at 16 bits and 8008 bytes as float.
    const std::uint32_t dataBytes = 1001 * 2 * c.Bits / 8;
    ASSERT_EQ(bytes.size(), c.DataAt + dataBytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LittleEndian(bytes, 16, 4), c.FmtBytes);
    EXPECT_EQ(LittleEndian(bytes, 20, 2), c.Tag);
    EXPECT_EQ(LittleEndian(bytes, 22, 2), 2u);
    EXPECT_EQ(LittleEndian(bytes, 24, 4), 48000u);
    // The byte rate is 48000 * 2 * 2 = 192000 for 16-bit and 384000 for float.
    EXPECT_EQ(LittleEndian(bytes, 28, 4), 48000u * 2 * c.Bits / 8);
    EXPECT_EQ(LittleEndian(bytes, 32, 2), 2 * c.Bits / 8);
    EXPECT_EQ(LittleEndian(bytes, 34, 2), c.Bits);
    if (c.Tag == 3) {
      EXPECT_EQ(LittleEndian(bytes, 36, 2), 0u);  // cbSize
      EXPECT_EQ(bytes.substr(38, 4), "fact");
      EXPECT_EQ(LittleEndian(bytes, 42, 4), 4u);
      EXPECT_EQ(LittleEndian(bytes, 46, 4), 1001u);
    }
    EXPECT_EQ(bytes.substr(c.DataAt - 8, 4), "data");
    EXPECT_EQ(LittleEndian(bytes, c.DataAt - 4, 4), dataBytes);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    char log[2048] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    sf_close(file);
    EXPECT_EQ(info.frames, 1001);
    // The first line names the file (and so this test).
    const std::string facts(log);
    // The search starts after the first line because the file name there could contain the word.
    // Searching for "arning" matches both capitalizations of "warning".
    EXPECT_EQ(facts.find("arning", facts.find('\n')), std::string::npos) << log;
    const std::optional<std::string> sox = SoxComplaints(path);
    if (sox) {
      EXPECT_EQ(*sox, "");
    }
  }
}

TEST(WavWriterTest, SixteenBitClipsLoudMixesWhereFloatKeepsThem) {
  // A source at 0.75 played with gain 2.0 peaks at 1.5: it must clip, never wrap around.
  auto loud = std::make_shared<const TSampleData>(44100, 2,
                                                  std::vector<float>{0.75f, -0.75f, 0.25f, -0.25f});
  TTempDir dir;
  for (TSampleFormat format : {TSampleFormat::Int16, TSampleFormat::Float32}) {
    const bool is16 = format == TSampleFormat::Int16;
    SCOPED_TRACE(is16 ? "16-bit" : "float");
    TOfflineMixer mixer(44100, 2, format);
    ASSERT_TRUE(mixer.AddSource(loud, 0, 2.0f));
    std::vector<float> block(2 * 16);
    // Render returns only 2, because the source holds two frames though the block has room for 16.
    const TFrame frames = mixer.Render(block.data(), 16);
    ASSERT_EQ(frames, 2);
    const std::string path = dir.File(is16 ? "loud16.wav" : "loudf.wav");
    TWavWriter writer;
    ASSERT_TRUE(writer.Open(path, 44100, 2, format));
    ASSERT_TRUE(writer.Write(block.data(), frames));
    ASSERT_TRUE(writer.Close());

    if (is16) {
      const TFileFacts facts = ReadShorts(path);
      ASSERT_EQ(facts.Shorts.size(), 4u);
      // 1.5 must clip to the top code 32767. The negative side is checked only to be at or below
      // -32767.
      EXPECT_EQ(facts.Shorts[0], 32767);
      EXPECT_LE(facts.Shorts[1], -32767);
      EXPECT_EQ(facts.Shorts[2], 16384);  // 0.5 passes unharmed
    } else {
      const TSampleData back = ReadSound(path);
      ASSERT_EQ(back.Samples.size(), 4u);
      EXPECT_EQ(back.Samples[0], 1.5f);
      EXPECT_EQ(back.Samples[1], -1.5f);
      EXPECT_EQ(back.Samples[2], 0.5f);
    }
  }
}

TEST(WavWriterTest, SixteenBitRoundsToTheNearestStepHalvesToEven) {
  const float step = 1.0f / 32768.0f;
  // Halves go to the even step: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2. 1.0 clips to 32767 while -1.0 maps
  // to -32768, -1.5 clips to -32768, and NaN writes 0.
  const std::vector<std::pair<float, short>> cases = {
      {0.0f, 0},          {0.5f * step, 0},        {1.5f * step, 2},  {2.5f * step, 2},
      {-0.5f * step, 0},  {-1.5f * step, -2},      {0.49f * step, 0}, {-0.51f * step, -1},
      {0.25f, 8192},      {1.0f, 32767},           {-1.0f, -32768},   {-1.5f, -32768},
      {std::nanf(""), 0}, {32766.5f * step, 32766}};
  std::vector<float> values;
  for (const auto& c : cases) values.push_back(c.first);
  TTempDir dir;
  const std::string path = dir.File("round.wav");
  TWavWriter writer;
  ASSERT_TRUE(writer.Open(path, 44100, 1, TSampleFormat::Int16));
  ASSERT_TRUE(writer.Write(values.data(), static_cast<TFrame>(values.size())));
  ASSERT_TRUE(writer.Close());
  const TFileFacts facts = ReadShorts(path);
  ASSERT_EQ(facts.Shorts.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(facts.Shorts[i], cases[i].second) << "value " << cases[i].first / step << " steps";
}

TEST(WavWriterTest, ReportsAFileThatCannotBeCreated) {
  TTempDir dir;
  TWavWriter writer;
  EXPECT_FALSE(writer.Open(dir.File("no-such-folder/out.wav"), 44100, 2, TSampleFormat::Int16));
  EXPECT_EQ(writer.Error(), TAudioError::Create);
  EXPECT_TRUE(writer.ErrorText().ends_with("no-such-folder/out.wav: No such file or directory"))
      << writer.ErrorText();
  // SystemError keeps the errno of the failed create.
  EXPECT_EQ(writer.SystemError(), ENOENT);
  const float frame[2] = {0.0f, 0.0f};
  EXPECT_FALSE(writer.Write(frame, 1));

  // A rate of 0 fails as a Format error, and no file is left behind.
  EXPECT_FALSE(writer.Open(dir.File("rate.wav"), 0, 2, TSampleFormat::Int16));
  EXPECT_EQ(writer.Error(), TAudioError::Format);
  EXPECT_FALSE(std::filesystem::exists(dir.File("rate.wav")));
}

// A full disk or a file size limit is reported with the system's reason, wherever it strikes:
// at the header, in the middle of the sound, or when the file is completed.
TEST(WavWriterTest, AFailedWriteKeepsTheSystemsReason) {
  const std::vector<float> second(2 * 44100, 0.25f);
  {
    SCOPED_TRACE("full disk");
    // The test opens /dev/full itself and passes the descriptor to the descriptor overload of
    // Open, so any failure must come from writing.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    TWavWriter writer;
    const bool wrote = writer.Open(full, "/dev/full", 44100, 2, TSampleFormat::Float32) &&
                       writer.Write(second.data(), 44100);
    // The failure may come at Open, Write or Close. The test requires only that one of them fails
    // and that ENOSPC is kept.
    EXPECT_FALSE(wrote && writer.Close());
    EXPECT_EQ(writer.SystemError(), ENOSPC);
    EXPECT_EQ(writer.Error(), TAudioError::Create);
    EXPECT_TRUE(writer.ErrorText().ends_with("/dev/full: No space left on device"))
        << writer.ErrorText();
  }
  {
    SCOPED_TRACE("size limit");
    TTempDir dir;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Beyond the limit a write fails with EFBIG instead of killing the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // A 64 KiB limit is far below the 44100 * 2 * 4 = 352800 data bytes of one float stereo
    // second, so Write must fail while Open succeeds.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TWavWriter writer;
    const bool opened = writer.Open(dir.File("big.wav"), 44100, 2, TSampleFormat::Float32);
    const bool wrote = opened && writer.Write(second.data(), 44100);
    // Close runs before the limit and the SIGXFSZ handler are put back, and it too must report
    // failure. Restoring them before the checks lets the rest of the process write without the
    // lowered limit.
    const bool closed = writer.Close();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(closed);
    EXPECT_EQ(writer.SystemError(), EFBIG);
    EXPECT_TRUE(writer.ErrorText().starts_with("Cannot write file " + dir.File("big.wav")))
        << writer.ErrorText();
    EXPECT_TRUE(writer.ErrorText().ends_with(": File too large")) << writer.ErrorText();
  }
}

}  // namespace
