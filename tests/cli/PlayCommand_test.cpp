// `ruxbeat-cli play`: a pattern of the demo song recorded through the capture device, a capture
// that would replace what is played, and the exit status of every failure. What only POSIX
// systems do (signals, symbolic links, file size limits): PlayCommand_posix_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PlayCommandFixture.h"

using namespace cli_test;

TEST_F(PlayCommand, APatternPlaysOnceIntoTheCapture) {
  const fs::path wav = Folder / "out.wav";
  ASSERT_EQ(Run({DemoSong.string(), "--pattern", "4"}, "capture:" + wav.string()), 0) << Err();
  const std::string out = Out();
  EXPECT_TRUE(out.starts_with("Playing pattern 4 \"Shuffle 3/4\"\nFinished after 0:00:0")) << out;
  const std::vector<float> samples = CapturedSamples(wav);
  // The 1.5 s pattern was heard, and the file was completed when the output closed.
  EXPECT_GT(samples.size(), 2u * 44100u * 3u / 2u);
  EXPECT_GT(Peak(samples), 0.1f);
}

// The song's one entry is announced once: its end is not a new entry.
TEST_F(PlayCommand, EachEntryIsAnnouncedOnce) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav");
  const fs::path song = Folder / "song.rx";
  WriteSong(song, {});
  ASSERT_EQ(Run({song.string()}), 0) << Err();
  const std::string out = Out();
  EXPECT_TRUE(out.starts_with("Entry 1/1: pattern 0 \"Beat\" x1 at 0:00:00\nFinished after 0:00:0"))
      << out;
}

// Recording into the song file, or into one of its samples, would destroy what is being
// played: refused before anything is created, under any name that leads to them.
TEST_F(PlayCommand, ACaptureNeverReplacesTheSongOrItsSamples) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav");
  const fs::path song = Folder / "song.rx";
  WriteSong(song, {});
  fs::create_hard_link(Folder / "kick.wav", Folder / "kick-hard.wav");
  const std::string songBefore = ReadText(song), kickBefore = ReadText(Folder / "kick.wav");
  struct TCase {
    std::string Capture;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"song.rx", "play: not recording over the song file: "},
      {"kick.wav", "play: not recording over a sample of the song: "},
      {"kick-hard.wav", "play: not recording over a sample of the song: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Capture);
    const fs::path capture = Folder / c.Capture;
    EXPECT_EQ(Run({song.string()}, "capture:" + capture.string()), 1);
    EXPECT_EQ(Err(), c.Message + capture.string() + "\n");
    EXPECT_EQ(Out(), "");
  }
  EXPECT_EQ(ReadText(song), songBefore);
  EXPECT_EQ(ReadText(Folder / "kick.wav"), kickBefore);
}

// A capture file that cannot be created says why.
TEST_F(PlayCommand, ACaptureThatCannotBeCreatedSaysWhy) {
  const fs::path missing = Folder / "no" / "such" / "folder.wav";
  EXPECT_EQ(Run({DemoSong.string(), "--pattern", "4"}, "capture:" + missing.string()), 1);
  // The message box's text, with its line breaks.
  EXPECT_NE(Err().find("Failed to initialize audio engine!\r\nCannot create file " +
                       missing.string() + ": No such file or directory\r\n( Error code: 37 )"),
            std::string::npos)
      << Err();
}

TEST_F(PlayCommand, ExitStatusSaysWhatWentWrong) {
  const std::string song = DemoSong.string();
  struct TCase {
    std::vector<std::string> Args;
    std::string Device;
    int Status;
  };
  const std::vector<TCase> cases = {
      {{}, "null", 2},
      {{song, "--pattern"}, "null", 2},
      {{song, "--pattern", "x"}, "null", 2},
      {{song, "--pattern", "-1"}, "null", 2},
      {{song, "--pattern", "7"}, "null", 2},  // the demo has patterns 0 to 6
      {{song, "--tempo", "90"}, "null", 2},
      {{song, song}, "null", 2},
      {{song, "--loop", "--loop"}, "null", 2},
      {{(Folder / "missing.rx").string()}, "null", 1},
      {{song}, "capture:" + (Folder / "no" / "such" / "folder.wav").string(), 1},
  };
  for (const TCase& c : cases) {
    std::string args;
    for (const std::string& a : c.Args) args += " " + a;
    SCOPED_TRACE(args + " on " + c.Device);
    EXPECT_EQ(Run(c.Args, c.Device), c.Status);
    EXPECT_NE(Err(), "");
  }
}
