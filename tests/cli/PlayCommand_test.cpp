// `ruxbeat-cli play`: a pattern of the demo song recorded through the capture device, the song
// stopped by Ctrl+C with its recording completed, and the exit status of every failure.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"

namespace {

using namespace cli_test;

std::uint32_t Le(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The samples of a captured file (32-bit float, interleaved stereo); empty if it is not one.
std::vector<float> CapturedSamples(const fs::path& path) {
  const std::string bytes = ReadText(path);
  std::vector<float> samples;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return samples;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = Le(bytes, at + 4);
    if (bytes.compare(at, 4, "data") == 0 && at + 8 + size <= bytes.size()) {
      samples.resize(size / sizeof(float));
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * sizeof(float));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

class PlayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-play");
    ASSERT_TRUE(fs::exists(DemoSong)) << DemoSong;
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Starts `play args...` with stdout and stderr in files (not a terminal) on `device`.
  pid_t Start(const std::vector<std::string>& args, const std::string& device) const {
    std::vector<std::string> all = {"play"};
    all.insert(all.end(), args.begin(), args.end());
    return StartCli(all, Folder, {{"RUXBEAT_AUDIO_DEVICE", device}});
  }
  static int Wait(pid_t pid) { return WaitCli(pid); }
  int Run(const std::vector<std::string>& args, const std::string& device = "null") const {
    return Wait(Start(args, device));
  }
  std::string Out() const { return ReadText(Folder / "stdout.txt"); }
  std::string Err() const { return ReadText(Folder / "stderr.txt"); }

  fs::path Folder;
};

}  // namespace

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

// Recording into the song file, or into one of its samples, would destroy what is being
// played: refused before anything is created, under any name that leads to them.
TEST_F(PlayCommand, ACaptureNeverReplacesTheSongOrItsSamples) {
  fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kick.wav");
  const fs::path song = Folder / "song.rx";
  WriteSong(song, {});
  fs::create_symlink(song, Folder / "song-link.wav");
  fs::create_hard_link(Folder / "kick.wav", Folder / "kick-hard.wav");
  const std::string songBefore = ReadText(song), kickBefore = ReadText(Folder / "kick.wav");
  struct TCase {
    std::string Capture;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"song.rx", "play: not recording over the song file: "},
      {"song-link.wav", "play: not recording over the song file: "},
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
  EXPECT_EQ(ReadText(Folder / "kick.wav"), kickBefore);
}

// A capture file that cannot be created, or not completely written, says why.
TEST_F(PlayCommand, ACaptureThatCannotBeWrittenSaysWhy) {
  const fs::path missing = Folder / "no" / "such" / "folder.wav";
  EXPECT_EQ(Run({DemoSong.string(), "--pattern", "4"}, "capture:" + missing.string()), 1);
  // The message box's text, with its line breaks.
  EXPECT_NE(Err().find("Failed to initialize audio engine!\r\nCannot create file " +
                       missing.string() + ": No such file or directory\r\n( Error code: 37 )"),
            std::string::npos)
      << Err();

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
