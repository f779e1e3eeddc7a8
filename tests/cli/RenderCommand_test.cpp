// `ruxbeat-cli render`: the demo song rendered with options or stored settings, the overwrite
// rule off a terminal, and the exit status of every kind of failure. What only POSIX systems
// do (signals, symbolic links, FIFOs and devices): RenderCommand_posix_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RenderCommandFixture.h"

using namespace cli_test;

namespace {

// The largest magnitude of a 16-bit WAV file's samples.
int PeakOf16Bit(const fs::path& path) {
  const std::string bytes = ReadText(path);
  const std::size_t data = bytes.find("data");
  int peak = 0;
  for (std::size_t at = data + 8; data != std::string::npos && at + 2 <= bytes.size(); at += 2)
    peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(Le(bytes, at, 2)))));
  return peak;
}

}  // namespace

TEST_F(RenderCommand, OptionsChooseTheFormatAndTheLogGoesToStdout) {
  const fs::path wav = Folder / "demo.wav";
  const TRun run = Run({"render", DemoSong.string(), "-o", wav.string(), "--rate", "48000",
                        "--channels", "1", "--bits", "16", "--humanize", "2"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string log =
      "Starting export to WAV file at 48000 Hz, Mono, 16bit\n"
      "Output to single file for all instruments\n"
      "Humanizing level: Joe average\n"
      "Song total playtime: 0:01:36\n"
      "Mixing channels...OK\n"
      "Encoding audio file...OK\n"
      "Export to WAV file successful!\n";
  // Then the level of the file, in one line (humanized hits overlap differently every run).
  EXPECT_TRUE(run.Out.starts_with(log + "Peak level: ")) << run.Out;
  EXPECT_EQ(
      std::count(run.Out.begin() + static_cast<std::ptrdiff_t>(log.size()), run.Out.end(), '\n'), 1)
      << run.Out;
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

// --normalize, or the stored setting, scales the demo song (peaking at -0.9 dBFS) up to a peak
// of -0.1 dBFS; the report says so. A clipped file says so in words and names the option.
TEST_F(RenderCommand, NormalizeScalesTheMixAndTheReportSaysSo) {
  const fs::path wav = Folder / "demo.wav";
  const std::vector<std::string> render = {
      "render", DemoSong.string(), "-o", wav.string(), "--bits", "16", "--force"};
  const std::string report =
      "Export to WAV file successful!\n"
      "Normalized: gain +0.8 dB\n"
      "Peak level: -0.1 dBFS left, -0.1 dBFS right; clipped: none\n";
  const int normalizedPeak = static_cast<int>(std::lround(32768 * std::pow(10.0, -0.1 / 20)));
  {
    SCOPED_TRACE("option");
    std::vector<std::string> args = render;
    args.push_back("--normalize");
    const TRun run = Run(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out.ends_with(report)) << run.Out;
    EXPECT_NEAR(PeakOf16Bit(wav), normalizedPeak, 1);
  }
  {
    SCOPED_TRACE("stored setting");
    fs::create_directories(Folder / "config" / "Ruxbeat");
    std::ofstream(Folder / "config" / "Ruxbeat" / "Ruxbeat.ini")
        << "[General]\nExportNormalize=1\n";
    const TRun run = Run(render);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(run.Out.ends_with(report)) << run.Out;
    EXPECT_NEAR(PeakOf16Bit(wav), normalizedPeak, 1);
    fs::remove_all(Folder / "config");
  }
  {
    SCOPED_TRACE("clipping");
    // Sixteen tracks play the same kick on every step.
    fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav",
                  fs::copy_options::overwrite_existing);
    WriteSong(Folder / "loud.rx", {.Tracks = 16});
    const TRun run = Run(
        {"render", (Folder / "loud.rx").string(), "-o", wav.string(), "--bits", "16", "--force"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("samples; try --normalize or lower the instrument volumes\n"),
              std::string::npos)
        << run.Out;
    EXPECT_GE(PeakOf16Bit(wav), 32767);
  }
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
  // A failed export says so, and why, in its log and on stderr.
  const TRun failed = Run(cases.back().Args);
  EXPECT_TRUE(failed.Out.ends_with(
      "Encoding audio file...failed! (No such file or directory)\nExport to WAV file failed!\n"))
      << failed.Out;
  EXPECT_EQ(failed.Err, "Failed to export song!\n");
  EXPECT_FALSE(fs::exists(out));
}

// The log says there was nothing to encode and claims no success; the command says no file was
// written and fails, so scripts do not go looking for it.
TEST_F(RenderCommand, NothingSoundingWritesNoFileAndFails) {
  struct TCase {
    const char* What;
    TSongPlan Song;
  };
  const TCase cases[] = {
      {"every sample missing", {.Sample = "gone.wav"}},
      {"an empty sequence", {.Repeats = 0}},
  };
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav",
                fs::copy_options::overwrite_existing);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteSong(Folder / "silent.rx", c.Song);
    const fs::path out = Folder / "out.wav";
    const TRun run = Run({"render", (Folder / "silent.rx").string(), "-o", out.string()});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Out.ends_with("Encoding audio file...nothing to encode!\n")) << run.Out;
    EXPECT_EQ(run.Out.find("successful"), std::string::npos) << run.Out;
    EXPECT_TRUE(run.Err.ends_with("No file written: nothing sounds in this song.\n")) << run.Err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// The song being rendered is never the output, under its own name or another hard link to it,
// --force or not.
TEST_F(RenderCommand, TheSongItselfIsNeverOverwritten) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav",
                fs::copy_options::overwrite_existing);
  const fs::path song = Folder / "song.rx";
  WriteSong(song, {});
  const std::string before = ReadText(song);
  fs::create_hard_link(song, Folder / "hard.rx");
  for (const char* name : {"song.rx", "hard.rx"}) {
    SCOPED_TRACE(name);
    const fs::path out = Folder / name;
    const TRun run = Run({"render", song.string(), "-o", out.string(), "--force"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("Not overwriting the song file: " + out.string() + "\n"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(run.Err, "Failed to export song!\n");
  }
  EXPECT_EQ(ReadText(song), before);
}

TEST_F(RenderCommand, OnePatternRendersItsPassesInsteadOfTheSong) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav");
  WriteSong(Folder / "song.rx", {.Repeats = 3});  // 2-second passes: the song lasts 6 s
  const fs::path wav = Folder / "pattern.wav";
  const TRun run = Run({"render", (Folder / "song.rx").string(), "-o", wav.string(), "--pattern",
                        "0", "--repeats", "2"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // Two passes, and the kick's tail after the last hit.
  EXPECT_GE(ReadFormat(wav).Seconds, 4.0);
  EXPECT_LT(ReadFormat(wav).Seconds, 5.0);

  const TRun missing =
      Run({"render", (Folder / "song.rx").string(), "-o", wav.string(), "--pattern", "1"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("No pattern 1 in this song (it has 1)."), std::string::npos);
  for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
           {"--repeats", "2"}, {"--pattern", "-1"}, {"--pattern", "0", "--repeats", "0"}}) {
    std::vector<std::string> args{"render", (Folder / "song.rx").string(), "-o", wav.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(Run(args).Status, 2) << extra[0];
  }
}
