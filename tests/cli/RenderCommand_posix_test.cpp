// `ruxbeat-cli render` on POSIX systems: a signal or a kill while the file is written, the
// song reached through a symbolic link, and --force meeting a FIFO or a device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "RenderCommandFixture.h"

using namespace cli_test;

namespace {

// Starts a render of a song that takes seconds to write (ten minutes of dense tuplets),
// and waits until its temporary file is there. Returns the process, or -1.
pid_t StartLongRender(const fs::path& folder, const fs::path& out) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", folder / "kick.wav",
                fs::copy_options::overwrite_existing);
  WriteSong(folder / "long.rx", {.Tracks = 16, .Hits = 9, .Repeats = 300});
  const pid_t pid = StartCli({"render", (folder / "long.rx").string(), "-o", out.string(), "--rate",
                              "44100", "--channels", "1", "--bits", "16"},
                             folder, {{"RUXBEAT_CONFIG_DIR", (folder / "config").string()}});
  const std::string prefix = out.filename().string() + ".part-" + std::to_string(pid) + "-";
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (NamesStartingWith(folder, prefix).empty()) {
    if (std::chrono::steady_clock::now() > giveUp || ::waitpid(pid, nullptr, WNOHANG) != 0)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pid;
}

}  // namespace

// Ctrl+C, a closed terminal or a kill while the file is written: the unfinished file goes, and
// the signal ends the process as usual.
TEST_F(RenderCommand, AnEndingSignalRemovesTheUnfinishedFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    const fs::path out = Folder / "out.wav";
    const pid_t pid = StartLongRender(Folder, out);
    ASSERT_GT(pid, 0) << ReadText(Folder / "stderr.txt");
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(NamesStartingWith(Folder, "out.wav"), std::vector<std::string>{});
  }
}

// A render killed outright leaves its file; the next render of the same output removes it.
TEST_F(RenderCommand, AKilledRendersLeftoverGoesWithTheNextRender) {
  const fs::path out = Folder / "out.wav";
  const pid_t pid = StartLongRender(Folder, out);
  ASSERT_GT(pid, 0) << ReadText(Folder / "stderr.txt");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  const std::vector<std::string> leftover = NamesStartingWith(Folder, "out.wav.part-");
  ASSERT_EQ(leftover.size(), 1u);
  // Another output's leftover is not this render's business.
  fs::copy_file(Folder / leftover[0], Folder / ("other.wav.part-" + std::to_string(pid) + "-x"));

  WriteSong(Folder / "short.rx", {});
  const TRun run = Run({"render", (Folder / "short.rx").string(), "-o", out.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(NamesStartingWith(Folder, "out.wav"), std::vector<std::string>{"out.wav"});
  EXPECT_EQ(NamesStartingWith(Folder, "other.wav").size(), 1u);
  EXPECT_EQ(ReadFormat(out).Rate, 44100);
}

// Nor through a symbolic link.
TEST_F(RenderCommand, TheSongIsNeverOverwrittenThroughALink) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav",
                fs::copy_options::overwrite_existing);
  const fs::path song = Folder / "song.rx";
  WriteSong(song, {});
  const std::string before = ReadText(song);
  fs::create_symlink(song, Folder / "link.rx");
  for (const char* name : {"link.rx"}) {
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

// --force answers the question; it does not turn a FIFO or a device into a file.
TEST_F(RenderCommand, ForceReplacesOnlyARegularFile) {
  ASSERT_EQ(::mkfifo((Folder / "fifo.wav").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", Folder / "null.wav");
  struct TCase {
    const char* Name;
    const char* Kind;
  };
  for (const TCase c : {TCase{"fifo.wav", "a FIFO"}, TCase{"null.wav", "a device"}}) {
    SCOPED_TRACE(c.Name);
    const fs::path out = Folder / c.Name;
    const TRun run = Run({"render", DemoSong.string(), "-o", out.string(), "--force"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("Not overwriting " + out.string() + ": it is " + c.Kind + "\n"),
              std::string::npos)
        << run.Out;
  }
  EXPECT_TRUE(fs::is_fifo(Folder / "fifo.wav"));
  EXPECT_TRUE(fs::is_symlink(Folder / "null.wav"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
