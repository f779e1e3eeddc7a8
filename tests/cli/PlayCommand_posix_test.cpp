// `ruxbeat-cli play` on POSIX systems: stopped by a signal with its recording completed, a
// capture through a symbolic link or from another folder, and a recording cut short by a file
// size limit (as a full disk would).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PlayCommandFixture.h"

using namespace cli_test;

// Ctrl+C, a closed terminal and a plain kill all stop playback the same way: the recording is
// completed, its header counting every sample written.
TEST_F(PlayCommand, AnEndingSignalStopsTheSongAndCompletesTheCapture) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    const fs::path wav = Folder / "out.wav";
    // What the previous round left must not pass for this one's progress.
    fs::remove(wav);
    fs::remove(Folder / "stdout.txt");
    const pid_t pid = Start({DemoSong.string(), "--loop"}, "capture:" + wav.string());
    // Off a terminal it reports each entry as it starts; the first means playback runs. Then
    // let a second of it reach the recording (stereo float: 352800 bytes a second).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto recorded = [&wav] {
      std::error_code error;
      const auto size = fs::file_size(wav, error);
      return error ? 0 : size;
    };
    while ((Out().find("Entry 1/10") == std::string::npos || recorded() < 352800) &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, signal);
    ASSERT_EQ(Wait(pid), 0) << Err();
    const std::string out = Out();
    EXPECT_TRUE(out.starts_with("Entry 1/10: pattern 0 \"Intro 4/4\" x4 at 0:00:00\n")) << out;
    EXPECT_NE(out.find("Stopped after "), std::string::npos) << out;
    const std::vector<float> samples = CapturedSamples(wav);
    EXPECT_GE(samples.size(), 352800u / sizeof(float));
    // The data chunk ends the file: nothing was written that the header does not count.
    EXPECT_LE(fs::file_size(wav) - samples.size() * sizeof(float), 100u);
    EXPECT_GT(Peak(samples), 0.1f);
  }
}

// Through a symbolic link the song is still the song; a relative capture path counts from where
// the command started, not from the song's folder.
TEST_F(PlayCommand, ACaptureThroughALinkOrFromAnotherFolderSparesTheSong) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav");
  const fs::path song = Folder / "song.rx";
  WriteSong(song, {});
  fs::create_symlink(song, Folder / "song-link.wav");
  const std::string songBefore = ReadText(song);
  const fs::path capture = Folder / "song-link.wav";
  EXPECT_EQ(Run({song.string()}, "capture:" + capture.string()), 1);
  EXPECT_EQ(Err(), "play: not recording over the song file: " + capture.string() + "\n");
  EXPECT_EQ(Out(), "");
  // A relative capture path counts from where the command started, not from the song's folder.
  fs::create_directory(Folder / "elsewhere");
  ::setenv("RUXBEAT_AUDIO_DEVICE", "capture:song.rx", 1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::chdir((Folder / "elsewhere").c_str());
    ::execl("/bin/sh", "sh", "-c", "exec \"$0\" play ../song.rx >../stdout.txt 2>../stderr.txt",
            RUXBEAT_CLI, nullptr);
    ::_exit(127);
  }
  EXPECT_EQ(Wait(pid), 0) << Err();
  ::unsetenv("RUXBEAT_AUDIO_DEVICE");
  EXPECT_FALSE(CapturedSamples(Folder / "elsewhere" / "song.rx").empty());
  EXPECT_EQ(ReadText(song), songBefore);
}

// A capture file that cannot be completely written says why.
TEST_F(PlayCommand, ACaptureCutShortSaysWhy) {
  // A file size limit strikes a third of a second into the recording (as a full disk would).
  const fs::path wav = Folder / "out.wav";
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 100 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const pid_t pid = Start({DemoSong.string(), "--pattern", "4"}, "capture:" + wav.string());
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(Wait(pid), 1);
  EXPECT_NE(Err().find("play: the recording is incomplete: Cannot write file " + wav.string() +
                       ": File too large\n"),
            std::string::npos)
      << Err();
}
