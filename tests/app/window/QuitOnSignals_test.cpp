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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QTest>
#include <QWidget>

#include "MainFormFixture.h"
#include "app/dialogs/LogWindowExportRunner.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoverySlot.h"
#include "export/OutputFile.h"
#include "model/DrumPattern.h"
#include "model/Song.h"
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

// An empty folder that a test and the process its death test starts both use: the child
// inherits its name through the environment, and makes its own temporary folders (which it
// cannot remove, being ended by a signal) beside it. The test removes both as it ends.
class TSharedFolder {
 public:
  explicit TSharedFolder(const std::string& name) : Variable("RUXBEAT_TEST_FOLDER_" + name) {
    if (const char* given = std::getenv(Variable.c_str())) {
      Path = given;  // the child's: its parent made it
      return;
    }
    Root = fs::temp_directory_path() / ("ruxbeat-" + name + "-" + std::to_string(::getpid()));
    Path = Root / "test";
    fs::remove_all(Root);
    fs::create_directories(Path);
    fs::create_directories(Root / "tmp");
    if (const char* tmp = std::getenv("TMPDIR")) OldTmp = tmp;
    ::setenv("TMPDIR", (Root / "tmp").c_str(), 1);
    ::setenv(Variable.c_str(), Path.c_str(), 1);
  }
  ~TSharedFolder() {
    if (Root.empty()) return;
    fs::remove_all(Root);
    ::unsetenv(Variable.c_str());
    if (OldTmp) {
      ::setenv("TMPDIR", OldTmp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TSharedFolder(const TSharedFolder&) = delete;
  TSharedFolder& operator=(const TSharedFolder&) = delete;

  std::string Variable;
  fs::path Root;
  fs::path Path;
  std::optional<std::string> OldTmp;
};

// Every name in `folder` and below it.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  return names;
}

// A second signal ends the program at once, by the signal's own default action, but first
// removes the unfinished export files and the leftovers the window named.
TEST(QuitOnSignalsTwice, TheSecondSignalRemovesWhatWouldBeLeftAndEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TSharedFolder shared("second-signal");
  const fs::path& folder = shared.Path;
  const fs::path lock = folder / "window.lock";
  const fs::path out = folder / "out.wav";
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EXIT(
        {
          QWidget window;
          TQuitOnSignals quitOnSignals([] {});
          quitOnSignals.Watch(window, {}, [&] { return std::vector<std::string>{lock.string()}; });
          std::ofstream(lock) << "held";
          TOutputFile part;
          if (part.Create(out.string()) < 0) std::_Exit(2);
          ::raise(signal);  // asks for a close, which needs the event loop
          if (!fs::exists(lock) || !fs::exists(part.TemporaryPath())) std::_Exit(3);
          ::raise(signal);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{});
  }
}

// The window exporting a long song is sent two signals: the first waits for the export, the
// second ends the program halfway. No part of the export and no lock of the window is left.
TEST_F(QuitOnSignals, ASecondSignalDuringAnExportLeavesNothingHalfWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TSharedFolder shared("export-signals");
  const fs::path& folder = shared.Path;
  const fs::path out = folder / "out.wav";
  EXPECT_EXIT(
      {
        // The window's recovery slot and its lock, where this test looks for them.
        qputenv("XDG_DATA_HOME", QByteArray((folder / "data").c_str()));
        TRX_MainForm& window = Open(std::string(RUXBEAT_DEMO_SONG));
        TSong& song = window.Song();
        // The demo song fifty times over: over an hour, far longer than the test waits.
        for (int i = 0; i < song.SequenceLength; ++i) song.Sequence[i].Repeats *= 50;
        const TRecoverySlot* slot = window.Autosaver().Slot();
        if (!slot || !fs::exists(TRecoverySlot::LockName(slot->Path()))) std::_Exit(2);
        TQuitOnSignals quitOnSignals;
        quitOnSignals.Watch(window, {}, [&window] {
          const TRecoverySlot* held = window.Autosaver().Slot();
          return held ? std::vector<std::string>{TRecoverySlot::LockName(held->Path())}
                      : std::vector<std::string>{};
        });
        std::thread sender([&folder] {
          const auto writing = [&folder] {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder))
              if (entry.path().filename().string().starts_with("out.wav.part-")) return true;
            return false;
          };
          const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!writing()) {
            if (std::chrono::steady_clock::now() > giveUp) std::_Exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
          ::kill(::getpid(), SIGTERM);
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          ::kill(::getpid(), SIGTERM);
        });
        sender.detach();
        TLogWindowExportRunner runner(&window);
        TExportRunner::TRequest request;
        request.FileName = out.string();
        runner.Export(song, request);
        std::_Exit(4);  // the export ended before the second signal
      },
      ::testing::KilledBySignal(SIGTERM), "");
  for (const std::string& name : NamesIn(folder)) {
    EXPECT_FALSE(name.starts_with("out.wav")) << name;
    EXPECT_FALSE(name.ends_with(".lock")) << name;
  }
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
