// `ruxbeat-cli render`: the demo song rendered with options or stored settings, the overwrite
// rule off a terminal, and the exit status of every kind of failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using namespace cli_test;

std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The format of a WAV file, from its "fmt " and "data" chunks.
struct TWavFormat {
  int Tag = 0;  // 1 integer PCM, 3 float
  int Channels = 0;
  int Rate = 0;
  int Bits = 0;
  double Seconds = 0;
};

TWavFormat ReadFormat(const fs::path& path) {
  const std::string bytes = ReadText(path);
  TWavFormat format;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return format;
  std::uint32_t dataBytes = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = Le(bytes, at + 4, 4);
    if (id == "fmt ") {
      format.Tag = static_cast<int>(Le(bytes, at + 8, 2));
      format.Channels = static_cast<int>(Le(bytes, at + 10, 2));
      format.Rate = static_cast<int>(Le(bytes, at + 12, 4));
      format.Bits = static_cast<int>(Le(bytes, at + 22, 2));
    } else if (id == "data") {
      dataBytes = size;
    }
    at += 8 + size + (size & 1);
  }
  if (format.Rate > 0 && format.Channels > 0 && format.Bits > 0)
    format.Seconds =
        static_cast<double>(dataBytes) / (format.Rate * format.Channels * format.Bits / 8);
  return format;
}

class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-render");
    fs::create_directories(Folder / "config");
    ASSERT_TRUE(fs::exists(DemoSong)) << DemoSong;
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Runs the command with its own settings folder, and stdin not a terminal.
  TRun Run(const std::vector<std::string>& args) const {
    return RunCli(args, Folder, {{"RUXBEAT_CONFIG_DIR", (Folder / "config").string()}});
  }

  fs::path Folder;
};

TEST_F(RenderCommand, OptionsChooseTheFormatAndTheLogGoesToStdout) {
  const fs::path wav = Folder / "demo.wav";
  const TRun run = Run({"render", DemoSong.string(), "-o", wav.string(), "--rate", "48000",
                        "--channels", "1", "--bits", "16", "--humanize", "2"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "Starting export to WAV file at 48000 Hz, Mono, 16bit\n"
            "Output to single file for all instruments\n"
            "Humanizing level: Joe average\n"
            "Song total playtime: 0:01:36\n"
            "Mixing channels...OK\n"
            "Encoding audio file...OK\n"
            "Export to WAV file successful!\n");
  // No progress bar and no question off a terminal.
  EXPECT_EQ(run.Err, "");
  const TWavFormat format = ReadFormat(wav);
  EXPECT_EQ(format.Tag, 1);
  EXPECT_EQ(format.Channels, 1);
  EXPECT_EQ(format.Rate, 48000);
  EXPECT_EQ(format.Bits, 16);
  // A minute and a half of song; the last sound ends within the final bar.
  EXPECT_GT(format.Seconds, 93.0);
  EXPECT_LT(format.Seconds, 97.0);
}

TEST_F(RenderCommand, StoredSettingsAreTheDefaults) {
  fs::create_directories(Folder / "config" / "Ruxbeat");
  std::ofstream(Folder / "config" / "Ruxbeat" / "Ruxbeat.ini")
      << "[General]\nExportSamplingRate=3\nExportNumChannels=0\nExportBitDepth=0\n"
         "ExportSplitByInstrument=1\n";
  const TRun run = Run({"render", DemoSong.string(), "-o", (Folder / "demo.wav").string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Encoding audio file for instrument Kick...OK\n"), std::string::npos)
      << run.Out;
  const TWavFormat format = ReadFormat(Folder / "demo Kick.wav");
  EXPECT_EQ(format.Rate, 96000);
  EXPECT_EQ(format.Channels, 1);
  EXPECT_EQ(format.Bits, 16);
  // Without options the defaults are 44100 Hz, stereo, 32-bit float.
  fs::remove_all(Folder / "config");
  ASSERT_EQ(Run({"render", DemoSong.string(), "-o", (Folder / "plain.wav").string()}).Status, 0);
  const TWavFormat plain = ReadFormat(Folder / "plain.wav");
  EXPECT_EQ(plain.Tag, 3);
  EXPECT_EQ(plain.Rate, 44100);
  EXPECT_EQ(plain.Channels, 2);
}

// Nobody can answer the overwrite question off a terminal: the file stays unless --force.
TEST_F(RenderCommand, AnExistingFileIsOverwrittenOnlyWithForce) {
  const fs::path wav = Folder / "demo.wav";
  std::ofstream(wav) << "keep me";
  const TRun refused = Run({"render", DemoSong.string(), "-o", wav.string()});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("File " + wav.string() +
                             " exists already. Do you want to overwrite it?\n"
                             "Not overwritten: use --force to overwrite without asking.\n"),
            std::string::npos)
      << refused.Err;
  EXPECT_TRUE(refused.Err.ends_with("Failed to export song!\n")) << refused.Err;
  EXPECT_TRUE(refused.Out.ends_with("Encoding audio file...\nExport to WAV file failed!\n"))
      << refused.Out;
  EXPECT_EQ(ReadText(wav), "keep me");

  const TRun forced = Run({"render", DemoSong.string(), "-o", wav.string(), "--force"});
  EXPECT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_EQ(ReadFormat(wav).Rate, 44100);
}

TEST_F(RenderCommand, ExitStatusSaysWhatWentWrong) {
  const std::string song = DemoSong.string();
  const std::string out = (Folder / "out.wav").string();
  struct TCase {
    std::vector<std::string> Args;
    int Status;
  };
  const std::vector<TCase> cases = {
      {{"render"}, 2},
      {{"render", song}, 2},
      {{"render", "-o", out}, 2},
      {{"render", song, "-o"}, 2},
      {{"render", song, "-o", out, "--rate", "22050"}, 2},
      {{"render", song, "-o", out, "--rate"}, 2},
      {{"render", song, "-o", out, "--channels", "3"}, 2},
      {{"render", song, "-o", out, "--bits", "24"}, 2},
      {{"render", song, "-o", out, "--humanize", "5"}, 2},
      {{"render", song, "-o", out, "--humanize", "1x"}, 2},
      {{"render", song, "-o", out, "--loud"}, 2},
      {{"render", song, song, "-o", out}, 2},
      {{"render", song, "-o", out, "--output", out}, 2},
      {{"render", song, "-o", out, "--split=yes"}, 2},
      {{"render", (Folder / "none.rx").string(), "-o", out}, 1},
      {{"render", song, "-o", (Folder / "no" / "out.wav").string()}, 1},
  };
  for (const TCase& c : cases) {
    const TRun run = Run(c.Args);
    std::string args;
    for (const std::string& a : c.Args) args += a + " ";
    EXPECT_EQ(run.Status, c.Status) << args << "\n" << run.Err;
    if (c.Status == 2) {
      // The reason first, then the usage.
      EXPECT_TRUE(run.Err.starts_with("ruxbeat-cli render: ")) << run.Err;
      EXPECT_NE(run.Err.find(".\n\nUsage: ruxbeat-cli render SONG.rx -o OUT.wav"),
                std::string::npos)
          << run.Err;
    }
  }
  // A failed export says so in its log and on stderr.
  const TRun failed = Run(cases.back().Args);
  EXPECT_TRUE(failed.Out.ends_with("Encoding audio file...failed!\nExport to WAV file failed!\n"))
      << failed.Out;
  EXPECT_EQ(failed.Err, "Failed to export song!\n");
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
