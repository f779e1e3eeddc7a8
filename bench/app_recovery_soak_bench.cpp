// Crash soak of autosave and recovery. Each run starts a child process that runs the window's
// logic (no window: the logic, the undo stack and the autosaver, on the offscreen platform)
// and edits a song at random intervals, saving it now and then or never; the child is killed
// with SIGKILL at a random moment, or kills itself at a chosen step of a snapshot write or of
// a save. The parent then does what the next start does: it looks for snapshots of windows
// that are gone, and checks what it finds against the child's journal of every state the song
// was in:
//   - every snapshot and song file reads back whole (none damaged);
//   - what would be recovered (the snapshot, else the song file) is a state the song was in
//     at most 2 s before the kill ("lag": how long before the kill that state was replaced);
//   - a song never saved is recovered too;
//   - the snapshot of a live window (a second child that keeps editing for the whole soak)
//     is never offered.
//
// Usage: app_recovery_soak_bench [--runs N] [--jobs J] [--seed S] [--max-life-ms M]
// Prints one line per failed run and a summary; the exit status is 0 only when every run passed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/ExportRunner.h"
#include "app/logic/FileChooser.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/MainFormView.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/logic/SongNameCommand.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/RecoverySession.h"
#include "app/recovery/RecoverySlot.h"
#include "audio/Prompt.h"
#include "model/FileSteps.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/StreamError.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t LagGoalMs = 2000;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint64_t Hash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// --- The child: the window's logic with scripted edits -------------------------------------

enum class TKillAt { Random = 0, SnapshotStep = 1, SaveStep = 2 };

class TQuietPrompt : public TPrompt {
 public:
  TPromptAnswer Ask(const std::string&, TPromptIcon, TPromptButtons buttons) override {
    return SafeAnswer(buttons);
  }
};

class TFixedFile : public TFileChooser {
 public:
  explicit TFixedFile(std::string path) : Path(std::move(path)) {}
  std::optional<std::string> Choose(const TRequest&) override { return Path; }
  std::string Path;
};

class TNoExport : public TExportRunner {
 public:
  int Export(TSong&, const TRequest&) override { return -1; }
};

int Journal = -1;

void Log(const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] const auto written = ::write(Journal, text.data(), text.size());
}

// A song of some weight, so that snapshot writes and saves take long enough to be hit.
void StartSong(TMainFormLogic& logic, std::mt19937& random) {
  TSong& song = logic.Song();
  for (int p = 0; p < 20; ++p) {
    if (p > 0) logic.AppendPattern();
    TDrumPattern& pattern = *song.Patterns[p];
    pattern.SetBeats(16);
    pattern.SetStepsPerBeat(4);
    while (pattern.TrackCount < 8) pattern.AddTrack(pattern.TrackCount);
    for (int t = 0; t < 8; ++t)
      for (int s = 0; s < 64; s += 1 + static_cast<int>(random() % 3))
        pattern.SetTrackSingleHit(t, s, 1 + static_cast<int>(random() % 127));
  }
  logic.SongChangedOutsideUndo();
}

int RunChild(const std::string& dir, unsigned seed, bool saves, TKillAt killAt, int killStep,
             bool live) {
  Journal = ::open((dir + "/journal").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (Journal < 0) return 2;
  std::mt19937 random(seed);
  TQuietPrompt prompt;
  TPrompt::SetCurrent(&prompt);
  TMainFormView view;
  TFixedFile files(dir + "/song.rx");
  TNoExport exporter;
  TMainFormLogic logic(view, files, exporter);
  TAutosaver saver(logic, TRecoverySlot::Create(TRecoveryFolder::Default()));
  if (!saver.Slot()) return 3;
  logic.SetObserver(&saver);
  saver.Configure(true, TAutosaver::DefaultDelayMs);
  logic.StartUp(std::nullopt);
  StartSong(logic, random);

  auto record = [&] {
    Log("S " + std::to_string(NowMs()) + " " +
        std::to_string(Hash(TSongFile::ToBytes(logic.Song()))) + " " +
        (logic.Modified() ? "0" : "1"));
  };
  Log("P " + saver.Slot()->Path());

  if (killAt != TKillAt::Random) {
    // Dies at the chosen step of a snapshot write (in the recovery folder) or of a save.
    auto count = std::make_shared<std::atomic<int>>(0);
    const std::string song = dir + "/song.rx";
    TFileSteps::SetHook([=](const std::string& step) {
      const bool snapshotStep = step.find("/recovery/") != std::string::npos;
      const bool saveStep = !snapshotStep && step.find(song) != std::string::npos;
      if ((killAt == TKillAt::SnapshotStep && snapshotStep) ||
          (killAt == TKillAt::SaveStep && saveStep)) {
        if (count->fetch_add(1) == killStep) {
          Log("K " + std::to_string(NowMs()));
          ::raise(SIGKILL);
        }
      }
    });
  }
  record();

  QTimer edits;
  edits.setSingleShot(true);
  auto next = [&] {
    // Log-uniform from 10 ms to 2.5 s: bursts of quick edits and pauses.
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    edits.start(static_cast<int>(10 * std::pow(250.0, u)));
  };
  QObject::connect(&edits, &QTimer::timeout, [&] {
    const int what = static_cast<int>(random() % 100);
    TSong& song = logic.Song();
    if (saves && !live && what < 8) {
      logic.SaveSong();
    } else if (what < 18) {
      logic.UndoEdit();
    } else if (what < 24) {
      logic.Push(new TSongNameCommand(logic, "Song " + std::to_string(random() % 1000)));
    } else {
      const int p = static_cast<int>(random() % static_cast<unsigned>(song.PatternCount()));
      const int t = static_cast<int>(random() % 8);
      const int s = static_cast<int>(random() % 64);
      const int v = 1 + static_cast<int>(random() % 127);
      logic.Push(new TPatternHitsCommand(logic, p, "Toggle hit", [=](TDrumPattern& pattern) {
        if (pattern.Tracks[t]->Hits[s]) {
          pattern.Tracks[t]->ClearStep(s);
        } else {
          pattern.SetTrackSingleHit(t, s, v);
        }
      }));
    }
    record();
    next();
  });
  next();
  return QCoreApplication::exec();
}

// --- The parent ---------------------------------------------------------------------------

struct TState {
  std::int64_t Ms = 0;
  std::uint64_t Hash = 0;
  bool Saved = false;
};

struct TJournal {
  std::string SlotPath;
  std::vector<TState> States;
  std::optional<std::int64_t> SelfKillMs;
};

TJournal ReadJournal(const std::string& path) {
  TJournal journal;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "P") {
      words >> journal.SlotPath;
    } else if (kind == "S") {
      TState state;
      int saved = 0;
      words >> state.Ms >> state.Hash >> saved;
      if (words) {
        state.Saved = saved != 0;
        journal.States.push_back(state);
      }
    } else if (kind == "K") {
      std::int64_t ms = 0;
      if (words >> ms) journal.SelfKillMs = ms;
    }
  }
  return journal;
}

pid_t StartChild(const std::string& self, const std::string& dir, const std::string& dataHome,
                 unsigned seed, bool saves, TKillAt killAt, int killStep, bool live) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  ::chmod(dir.c_str(), 0700);
  const std::string seedText = std::to_string(seed);
  const std::string killText = std::to_string(static_cast<int>(killAt));
  const std::string stepText = std::to_string(killStep);
  ::execl(self.c_str(), self.c_str(), "--child", dir.c_str(), seedText.c_str(),
          saves ? "saves" : "never", killText.c_str(), stepText.c_str(), live ? "live" : "run",
          static_cast<char*>(nullptr));
  ::_exit(127);
}

struct TRunResult {
  bool Passed = true;
  std::string Failure;
  std::int64_t LagMs = 0;
  bool NeverSaved = false;
  bool HadSnapshot = false;
  bool NeverSavedRecovered = false;
  bool FileNewer = false;
  TKillAt KillAt = TKillAt::Random;
  bool SelfKilled = false;
  int Damaged = 0;
  int LiveOffered = 0;
};

TRunResult RunOnce(const std::string& self, const std::string& root, const std::string& dataHome,
                   const std::string& recoveryFolder, const std::string& liveSlot, int index,
                   unsigned seed, int maxLifeMs) {
  std::mt19937 random(seed);
  TRunResult result;
  const std::string dir = root + "/run" + std::to_string(index);
  fs::create_directories(dir);
  result.NeverSaved = random() % 4 == 0;
  const int mode = static_cast<int>(random() % 10);
  result.KillAt = mode < 2                           ? TKillAt::SnapshotStep
                  : (mode < 4 && !result.NeverSaved) ? TKillAt::SaveStep
                                                     : TKillAt::Random;
  // A step of the first snapshot write or save, or of a later one.
  const int killStep = static_cast<int>(random() % 6);
  // A child that is to die at a step of its own gets time to reach it.
  const int lifeMs = result.KillAt != TKillAt::Random
                         ? 20000
                         : 200 + static_cast<int>(random() % static_cast<unsigned>(maxLifeMs));

  const pid_t child =
      StartChild(self, dir, dataHome, seed, !result.NeverSaved, result.KillAt, killStep, false);
  std::int64_t killMs = 0;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifeMs);
  bool died = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      died = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!died) {
    killMs = NowMs();
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  const TJournal journal = ReadJournal(dir + "/journal");
  if (journal.SelfKillMs) {
    result.SelfKilled = true;
    killMs = *journal.SelfKillMs;
  } else if (died) {
    result.Passed = false;
    result.Failure = "the child ended by itself, status " + std::to_string(status);
    return result;
  }
  if (journal.States.empty()) {
    // Killed before its first state: nothing to lose yet.
    return result;
  }

  auto fail = [&](const std::string& why) {
    result.Passed = false;
    if (result.Failure.empty()) result.Failure = why;
  };

  // What the next start finds.
  std::vector<TRecoveryCandidate> found = TRecoveryFolder::Scan(recoveryFolder);
  std::optional<std::vector<std::uint8_t>> recovered;
  bool fileNewer = false;
  for (TRecoveryCandidate& candidate : found) {
    if (candidate.Path == liveSlot) {
      ++result.LiveOffered;
      fail("the live window's snapshot was offered");
      continue;
    }
    if (candidate.Path != journal.SlotPath) {
      fail("a snapshot of no known window: " + candidate.Path);
      continue;
    }
    if (!candidate.Content) {
      ++result.Damaged;
      fail("damaged snapshot: " + candidate.Error);
      continue;
    }
    try {
      TSongFile::Parse(candidate.Content->Song);
    } catch (const EStreamError& error) {
      ++result.Damaged;
      fail(std::string("the snapshot's song is damaged: ") + error.what());
      continue;
    }
    result.HadSnapshot = true;
    fileNewer = candidate.Difference == TRecoveryCandidate::TDifference::FileNewer;
    if (result.NeverSaved) {
      if (!candidate.Content->Header.SongFile.empty()) fail("a never-saved song names a file");
      result.NeverSavedRecovered = true;
    }
    recovered = candidate.Content->Song;
  }
  // Discarded, so the folder holds only the live window's for the next run.
  TRecoverySession session(std::move(found));
  while (session.Count() > 0) session.Discard(0);

  const std::string songFile = dir + "/song.rx";
  std::optional<std::vector<std::uint8_t>> onDisk;
  if (fs::exists(songFile)) {
    try {
      onDisk = TSongFile::ReadFile(songFile);
      TSongFile::Parse(*onDisk);
    } catch (const EStreamError& error) {
      ++result.Damaged;
      fail(std::string("the song file is damaged: ") + error.what());
      onDisk.reset();
    }
  }
  // What the user gets back: the snapshot, else the file, else a new song (the first state).
  // A snapshot the dialog shows as older than the file (a save that finished just before the
  // kill) gives way to the file.
  if (fileNewer && onDisk) {
    recovered.reset();
    result.FileNewer = true;
  }
  const std::uint64_t back = recovered ? Hash(*recovered) : onDisk ? Hash(*onDisk) : 0;
  // The latest journal state with that content, at or before the kill.
  const std::vector<TState>& states = journal.States;
  std::optional<std::size_t> match;
  std::size_t lastBeforeKill = 0;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].Ms > killMs) break;
    lastBeforeKill = i;
    if (states[i].Hash == back) match = i;
  }
  if (!match) {
    if (recovered || onDisk) {
      fail(std::string("what comes back (") + (recovered ? "snapshot" : "file") +
           ") is no state the song was in");
      return result;
    }
    // Nothing at all comes back: the lag is the whole unsaved life of the song.
    result.LagMs = killMs - states.front().Ms;
  } else if (*match < lastBeforeKill) {
    result.LagMs = killMs - states[*match + 1].Ms;
  }
  if (result.LagMs > LagGoalMs) fail("lag " + std::to_string(result.LagMs) + " ms");
  if (result.Passed) fs::remove_all(dir);
  return result;
}

// A live window for a recovery folder: it edits for the whole soak, so its snapshot is always
// on the disk. Returns its process and its snapshot's path (empty when it wrote none).
pid_t StartLiveWindow(const std::string& self, const std::string& dir, const std::string& dataHome,
                      unsigned seed, std::string& slot) {
  fs::create_directories(dir);
  const pid_t live = StartChild(self, dir, dataHome, seed, false, TKillAt::Random, 0, true);
  for (int i = 0; i < 1000 && (slot.empty() || !fs::exists(slot)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    slot = ReadJournal(dir + "/journal").SlotPath;
  }
  if (!fs::exists(slot)) slot.clear();
  return live;
}

int RunParent(const std::string& self, int runs, int jobs, unsigned seed, int maxLifeMs) {
  QTemporaryDir root;
  const std::string rootPath = root.path().toStdString();

  // Lanes run side by side, each with a data folder and a live window of its own: the runs of
  // one lane share that folder, one after the other, as the starts of one user's program do.
  std::vector<TRunResult> results(static_cast<std::size_t>(runs));
  std::atomic<int> nextRun{0};
  std::atomic<bool> livesOk{true};
  auto lane = [&](int laneIndex) {
    const std::string laneRoot = rootPath + "/lane" + std::to_string(laneIndex);
    const std::string dataHome = laneRoot + "/data";
    fs::create_directories(dataHome);
    const std::string recoveryFolder = dataHome + "/Ruxbeat/Ruxbeat/recovery";
    std::string liveSlot;
    const pid_t live =
        StartLiveWindow(self, laneRoot + "/live", dataHome,
                        seed ^ (0x5bd1e995u + static_cast<unsigned>(laneIndex)), liveSlot);
    if (liveSlot.empty()) {
      std::printf("lane %d: the live window wrote no snapshot\n", laneIndex);
      livesOk = false;
    }
    for (;;) {
      const int run = nextRun.fetch_add(1);
      if (run >= runs || liveSlot.empty()) break;
      results[static_cast<std::size_t>(run)] =
          RunOnce(self, laneRoot, dataHome, recoveryFolder, liveSlot, run,
                  seed + static_cast<unsigned>(run) * 7919u, maxLifeMs);
    }
    if (::waitpid(live, nullptr, WNOHANG) != 0) {
      std::printf("lane %d: the live window died\n", laneIndex);
      livesOk = false;
    }
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
  };
  std::vector<std::thread> lanes;
  for (int j = 0; j < jobs; ++j) lanes.emplace_back(lane, j);
  for (std::thread& t : lanes) t.join();
  const bool liveAlive = livesOk;

  int failed = 0, damaged = 0, liveOffered = 0, snapshots = 0, neverSaved = 0,
      neverSavedRecovered = 0, selfSnapshot = 0, selfSave = 0, fileNewer = 0;
  std::vector<std::int64_t> lags;
  for (int i = 0; i < runs; ++i) {
    const TRunResult& r = results[static_cast<std::size_t>(i)];
    if (!r.Passed) {
      ++failed;
      std::printf("run %d (seed %u): %s\n", i, seed + static_cast<unsigned>(i) * 7919u,
                  r.Failure.c_str());
    }
    damaged += r.Damaged;
    liveOffered += r.LiveOffered;
    snapshots += r.HadSnapshot;
    neverSaved += r.NeverSaved;
    neverSavedRecovered += r.NeverSavedRecovered;
    selfSnapshot += r.SelfKilled && r.KillAt == TKillAt::SnapshotStep;
    selfSave += r.SelfKilled && r.KillAt == TKillAt::SaveStep;
    fileNewer += r.FileNewer;
    lags.push_back(r.LagMs);
  }
  std::sort(lags.begin(), lags.end());
  const auto at = [&](double q) {
    return lags.empty() ? 0
                        : lags[static_cast<std::size_t>(q * static_cast<double>(lags.size() - 1))];
  };
  std::printf(
      "runs %d, failed %d, damaged %d, live snapshots offered %d, live window alive %s\n"
      "killed inside a snapshot write %d, inside a save %d, at random moments %d\n"
      "recovered from a snapshot %d; never-saved songs %d, of them recovered from a snapshot %d\n"
      "snapshots older than the saved file (shown as such) %d\n"
      "lag ms: median %lld, p99 %lld, worst %lld (goal <= %lld)\n",
      runs, failed, damaged, liveOffered, liveAlive ? "yes" : "NO", selfSnapshot, selfSave,
      runs - selfSnapshot - selfSave, snapshots, neverSaved, neverSavedRecovered, fileNewer,
      static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
      static_cast<long long>(lags.empty() ? 0 : lags.back()), static_cast<long long>(LagGoalMs));
  return failed == 0 && liveAlive ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 8 && std::strcmp(argv[1], "--child") == 0) {
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Ruxbeat");
    QCoreApplication::setApplicationName("Ruxbeat");
    return RunChild(argv[2], static_cast<unsigned>(std::stoul(argv[3])),
                    std::strcmp(argv[4], "saves") == 0, static_cast<TKillAt>(std::stoi(argv[5])),
                    std::stoi(argv[6]), std::strcmp(argv[7], "live") == 0);
  }
  int runs = 50;
  int jobs = 1;
  unsigned seed = static_cast<unsigned>(std::random_device{}());
  int maxLifeMs = 4000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs")
      runs = std::stoi(argv[i + 1]);
    else if (option == "--jobs")
      jobs = std::max(1, std::stoi(argv[i + 1]));
    else if (option == "--seed")
      seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
    else if (option == "--max-life-ms")
      maxLifeMs = std::max(1, std::stoi(argv[i + 1]));
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Ruxbeat");
  QCoreApplication::setApplicationName("Ruxbeat");
  std::printf("seed %u\n", seed);
  char self[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 2;
  return RunParent(self, runs, jobs, seed, maxLifeMs);
}
