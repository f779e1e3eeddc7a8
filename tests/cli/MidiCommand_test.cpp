// `ruxbeat-cli midi`: the demo song as a MIDI file, and every refusal with its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using namespace cli_test;

// Reads `size` bytes from `at` onward, most significant byte first; the two bytes 0x00 0x02 at
// offset 10 give 2. Each byte goes through unsigned char so that bytes of 0x80 and above are not
// sign-extended.
int BigEndian(const std::string& bytes, std::size_t at, int size) {
  int value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Every run gets "midi" put in front of its arguments and a settings folder of its own under the
// test folder.
class MidiCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-midi");
    fs::create_directories(Folder / "config");
    ASSERT_TRUE(fs::exists(DemoSong)) << DemoSong;
  }
  void TearDown() override { fs::remove_all(Folder); }

  TRun Run(std::vector<std::string> args) const {
    args.insert(args.begin(), "midi");
    return RunCli(args, Folder, {{"RUXBEAT_CONFIG_DIR", (Folder / "config").string()}});
  }

  fs::path Folder;
};

// Bytes 8 and 10 of the "MThd" header hold the format and the track count, which are checked
// before and after --split.
TEST_F(MidiCommand, WritesTheSongAsOneDrumTrackOrATrackPerInstrument) {
  const fs::path mid = Folder / "demo.mid";
  const TRun run = Run({DemoSong.string(), "-o", mid.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(run.Err.empty()) << run.Err;
  EXPECT_EQ(run.Out.rfind("Wrote " + mid.string() + ": ", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find(" notes in 1 track"), std::string::npos) << run.Out;
  const std::string bytes = ReadText(mid);
  ASSERT_GT(bytes.size(), 14u);
  EXPECT_EQ(bytes.substr(0, 4), "MThd");
  EXPECT_EQ(BigEndian(bytes, 8, 2), 1);   // type 1
  EXPECT_EQ(BigEndian(bytes, 10, 2), 2);  // tempo and metre, drums

  // The first run already wrote demo.mid, so this one needs --force to replace it.
  const TRun split = Run({DemoSong.string(), "-o", mid.string(), "--split", "--force"});
  ASSERT_EQ(split.Status, 0) << split.Err;
  EXPECT_GT(BigEndian(ReadText(mid), 10, 2), 2);
}

TEST_F(MidiCommand, RefusalsWriteNothingAndSayWhy) {
  // A minimal song file for the case below that expects "The song has no sequence".
  TSongBytes()
      .Raw("RX10")
      .Str("Empty")
      .Int(0)
      .Int(1)
      .Str("P")
      .Int(120)
      .Int(4)
      .Int(16)
      .Int(4)
      .Int(0)
      .Int(0)
      .WriteTo(Folder / "empty.rx");
  const std::string out = (Folder / "out.mid").string();
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Says;
  } cases[] = {
      {{DemoSong.string()}, 2, "The output file is missing"},
      {{DemoSong.string(), "-o", out, "--humanize", "9"}, 2, "--humanize takes 0 to 4."},
      {{DemoSong.string(), "-o", out, "--repeats", "2"}, 2, "--repeats goes with --pattern."},
      {{DemoSong.string(), "-o", out, "--pattern", "x"}, 2, "--pattern takes a pattern index"},
      {{DemoSong.string(), "-o", out, "--pattern", "99"}, 1, "No pattern 99 in this song"},
      {{(Folder / "empty.rx").string(), "-o", out}, 1, "The song has no sequence"},
      {{DemoSong.string(), "-o", (Folder / "no" / "such" / "x.mid").string()},
       1,
       "No such file or directory"},
      {{DemoSong.string(), "-o", NullDevice(), "--force"}, 1, "it is a device"},
      {{DemoSong.string(), "-o", DemoSong.string(), "--force"}, 1, "Not overwriting the song"},
  };
  // Usage mistakes exit with 2 and other failures with 1. In every case, including those aimed at
  // another path, out.mid must not appear.
  for (const TCase& c : cases) {
    const TRun run = Run(c.Args);
    EXPECT_EQ(run.Status, c.Status) << c.Args.back();
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << c.Args.back() << ": " << run.Err;
    EXPECT_FALSE(fs::exists(out)) << c.Args.back();
  }
  // The case that names the song itself as output, even with --force, must leave the song's "RX10"
  // start in place.
  EXPECT_EQ(ReadText(DemoSong).substr(0, 4), "RX10");
}

TEST_F(MidiCommand, AnExistingFileIsReplacedOnlyWithForce) {
  const fs::path mid = Folder / "demo.mid";
  { std::ofstream(mid) << "keep"; }
  // Without --force the existing file is refused with status 1, and its text stays "keep".
  const TRun kept = Run({DemoSong.string(), "-o", mid.string(), "--pattern", "0"});
  EXPECT_EQ(kept.Status, 1);
  EXPECT_NE(kept.Err.find("use --force"), std::string::npos) << kept.Err;
  EXPECT_EQ(ReadText(mid), "keep");

  const TRun forced =
      Run({DemoSong.string(), "-o", mid.string(), "--pattern", "0", "--repeats", "4", "--force"});
  ASSERT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_EQ(ReadText(mid).substr(0, 4), "MThd");
  // Nothing of the write is left beside it.
  int files = 0;
  // is_regular_file adds 0 or 1, so the "config" directory made in SetUp is not counted.
  for (const auto& entry : fs::directory_iterator(Folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 3);  // demo.mid, stdout.txt, stderr.txt
}

}  // namespace
