// The window told to quit by a signal: it closes as a close would, never asks, and leaves a
// complete capture file.
#include "app/window/QuitOnSignals.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <QTest>

#include "MainFormFixture.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "model/DrumPattern.h"
#include "settings/SettingsStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class QuitOnSignals : public MainFormFixture {};

// With unsaved changes and a prompt that would keep the window (Cancel), a signal still closes
// it: nothing is asked, the settings are written as on every close.
TEST_F(QuitOnSignals, ASignalClosesWithoutAQuestion) {
  TRX_MainForm& window = Open();
  TMainFormLogic& logic = window.Logic();
  logic.Push(new TPatternHitsCommand(logic, 0, "Place hit",
                                     [](TDrumPattern& p) { p.SetTrackSingleHit(0, 0, 90); }));
  Prompt.Answer = TPromptAnswer::Cancel;
  int quits = 0;
  {
    TQuitOnSignals quitOnSignals([&] { ++quits; });
    quitOnSignals.Watch(window);
    ::raise(SIGTERM);
    QTRY_COMPARE(quits, 1);
    EXPECT_FALSE(window.isVisible());
  }
  EXPECT_TRUE(Prompt.Asked.empty());
  EXPECT_EQ(ReadRegInteger("Width", -1), window.width());
  // The handlers are gone with it: the previous ones (the default) are back.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The program itself, playing into a capture file, is sent each signal: it exits with 0 and
// the file's header counts every byte of sound written.
TEST(QuitOnSignalsProgram, EachSignalLeavesACompleteCaptureFile) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path folder =
        fs::temp_directory_path() / ("ruxbeat-quit-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    const fs::path capture = folder / "played.wav";
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                            "RUXBEAT_CONFIG_DIR=" + (folder / "config").string(),
                                            "RUXBEAT_AUDIO_DEVICE=capture:" + capture.string(),
                                            "XDG_RUNTIME_DIR=" + (folder / "runtime").string()};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("RUXBEAT_") &&
          !entry.starts_with("XDG_RUNTIME_DIR="))
        environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = RUXBEAT_APP;
    std::string song = RUXBEAT_DEMO_SONG;
    char* argv[] = {program.data(), song.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // Until the output has written a few blocks past the header.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while ((fs::file_size(capture, error) < 16384 || error) &&
           std::chrono::steady_clock::now() < giveUp && ::waitpid(pid, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(pid, signal), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string bytes = Bytes(capture);
    ASSERT_GT(bytes.size(), 16384u);
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    EXPECT_EQ(Le32(bytes, data + 4), bytes.size() - data - 8);
    // The settings are written on the way out, as on a close.
    EXPECT_TRUE(fs::exists(folder / "config" / "Ruxbeat" / "Ruxbeat.ini"));
    fs::remove_all(folder);
  }
}

}  // namespace
