// `ruxbeat-cli import-midi`: the demo song exported as MIDI comes back as the same patterns and
// sequence, a new song gets instruments named after the drums, and every refusal has its exit
// status and reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

using namespace cli_test;

class ImportMidiCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-import-midi");
    fs::create_directories(Folder / "config");
    ASSERT_TRUE(fs::exists(DemoSong)) << DemoSong;
    Mid = Folder / "demo.mid";
    ASSERT_EQ(Run({"midi", DemoSong.string(), "-o", Mid.string()}).Status, 0);
  }
  void TearDown() override { fs::remove_all(Folder); }

  TRun Run(const std::vector<std::string>& args) const {
    return RunCli(args, Folder, {{"RUXBEAT_CONFIG_DIR", (Folder / "config").string()}});
  }

  // What `info` says about the song's patterns and sequence.
  std::string PatternsAndSequence(const fs::path& song) const {
    const TRun info = Run({"info", song.string()});
    EXPECT_EQ(info.Status, 0) << info.Err;
    const std::size_t at = info.Out.find("Patterns:");
    return at == std::string::npos ? "" : info.Out.substr(at);
  }

  fs::path Folder;
  fs::path Mid;
};

TEST_F(ImportMidiCommand, TheDemoSongsExportComesBackAsTheSamePatternsAndSequence) {
  const fs::path song = Folder / "back.rx";
  const TRun run =
      Run({"import-midi", Mid.string(), "-o", song.string(), "--kit", DemoSong.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Imported 757 notes of 757 into 7 new patterns and 10 sequence entries "
                         "(47 bars)."),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(PatternsAndSequence(song), PatternsAndSequence(DemoSong));

  // Without a kit: an instrument for each drum, named after it, without samples.
  const fs::path fresh = Folder / "fresh.rx";
  const TRun alone = Run({"import-midi", Mid.string(), "-o", fresh.string()});
  ASSERT_EQ(alone.Status, 0) << alone.Err;
  EXPECT_NE(alone.Out.find("with 10 new instruments."), std::string::npos) << alone.Out;
  const TRun info = Run({"info", fresh.string()});
  EXPECT_NE(info.Out.find("\"Bass Drum 1\": volume 100, random sample, colour 0x00000000, MIDI "
                          "note 36 (Bass Drum 1)"),
            std::string::npos)
      << info.Out;
}

TEST_F(ImportMidiCommand, RefusalsSayWhyWithTheirExitStatus) {
  const fs::path damaged = Folder / "damaged.mid";
  std::ofstream(damaged, std::ios::binary) << std::string("MThd\0\0\0\6\0\2\0\1\0\140", 14);
  const fs::path existing = Folder / "existing.rx";
  std::ofstream(existing) << "keep me";
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Says;
  };
  const std::string mid = Mid.string();
  const std::string out = (Folder / "out.rx").string();
  const TCase cases[] = {
      {{"import-midi", mid}, 2, "The output file is missing"},
      {{"import-midi", mid, "-o", out, "--channel", "17"}, 2, "--channel takes 1 to 16, or all."},
      {{"import-midi", mid, "-o", out, "--steps-per-beat", "0"},
       2,
       "--steps-per-beat takes 1 to 16."},
      {{"import-midi", mid, "-o", out, "--bars-per-pattern", "x"}, 2, "--bars-per-pattern takes"},
      {{"import-midi", (Folder / "none.mid").string(), "-o", out}, 1, "Cannot read"},
      {{"import-midi", damaged.string(), "-o", out},
       1,
       "A type 2 MIDI file: only types 0 and 1 can be imported (at byte 8)"},
      {{"import-midi", mid, "-o", out, "--channel", "3"},
       1,
       "Left out 757 notes on other channels."},
      {{"import-midi", mid, "-o", existing.string()}, 1, "Not overwritten"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const TRun run = Run(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(ReadText(existing), "keep me");
  EXPECT_EQ(Run({"import-midi", mid, "-o", existing.string(), "--force"}).Status, 0);
  EXPECT_NE(ReadText(existing), "keep me");
}

// The MIDI file is never the output: not under its own name, another spelling of it, a hard link
// or a symbolic link, --force or not. It stays as it was, and no backup of it is made.
TEST_F(ImportMidiCommand, TheMidiFileItselfIsNeverOverwritten) {
  const std::string before = ReadText(Mid);
  fs::create_directories(Folder / "sub");
  fs::create_hard_link(Mid, Folder / "hard.mid");
  std::vector<fs::path> names = {Mid, Folder / "sub" / ".." / "demo.mid", Folder / "hard.mid"};
  std::error_code error;
  fs::create_symlink(Mid, Folder / "link.mid", error);
  if (!error) names.push_back(Folder / "link.mid");  // Windows lets only some users make links
  for (const fs::path& name : names) {
    SCOPED_TRACE(name.string());
    const TRun run = Run({"import-midi", Mid.string(), "-o", name.string(), "--force"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "Not overwriting the MIDI file: " + name.string() + "\n");
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_EQ(ReadText(Mid), before);
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

// A song written over keeps as many backups as the settings say, none when they are off.
TEST_F(ImportMidiCommand, ASongWrittenOverIsBackedUpAsTheSettingsSay) {
  struct TCase {
    const char* Setting;
    bool BackedUp;
  };
  const TCase cases[] = {{"SaveNumBackups=0", false}, {"SaveNumBackups=2", true}};
  fs::create_directories(Folder / "config" / "Ruxbeat");
  const fs::path song = Folder / "song.rx";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Setting);
    std::ofstream(Folder / "config" / "Ruxbeat" / "Ruxbeat.ini") << "[General]\n"
                                                                 << c.Setting << "\n";
    std::ofstream(song) << "old song";
    const TRun run = Run({"import-midi", Mid.string(), "-o", song.string(), "--force"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(fs::exists(Folder / "song.rx.~1~"), c.BackedUp);
    if (c.BackedUp) {
      EXPECT_EQ(ReadText(Folder / "song.rx.~1~"), "old song");
    }
    fs::remove(Folder / "song.rx.~1~");
  }
}

}  // namespace
