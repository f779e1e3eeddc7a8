// Which snapshots are offered at start-up: only those of windows whose process is gone, each
// described against the song file on the disk; and what each answer of the session does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/RecoverySession.h"
#include "app/recovery/RecoverySlot.h"
#include "app/recovery/SnapshotFile.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/SongPaths.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> SongBytes(const std::string& name, const std::string& folder = "") {
  TSong song;
  song.Name = name;
  song.Folder = folder;
  song.AddInstrument();
  song.Instruments[0]->NameSample(0, "/samples/kick.wav");
  song.AddPattern();
  song.Patterns[0]->AddTrack(0);
  song.Patterns[0]->SetTrackSingleHit(0, 1, 64);
  song.InsertSequenceEntry(0, 0, 1);
  return TSongFile::ToBytes(song);
}

void WriteSnapshot(const std::string& path, const TSnapshotFile::THeader& header) {
  TSnapshotFile::WriteAtomically(path, TSnapshotFile::Encode(header, SongBytes(header.SongName)));
}

// A process that holds a slot of `folder` with a snapshot in it (unless told otherwise) until it
// is killed: a live window of another program instance.
class TLiveWindow {
 public:
  explicit TLiveWindow(const std::string& folder, bool snapshot = true) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    Pid = ::fork();
    if (Pid == 0) {
      std::unique_ptr<TRecoverySlot> slot = TRecoverySlot::Create(folder);
      if (slot && snapshot) WriteSnapshot(slot->Path(), {"", 1, "v", "Live", -1, -1});
      const char done = slot ? '1' : '0';
      (void)!::write(ready[1], &done, 1);
      for (;;) ::pause();
    }
    char done = 0;
    EXPECT_EQ(::read(ready[0], &done, 1), 1);
    EXPECT_EQ(done, '1');
    ::close(ready[0]);
    ::close(ready[1]);
  }
  // Kills the process the way a crash would, and reaps it.
  void Kill() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  ~TLiveWindow() { Kill(); }

 private:
  pid_t Pid = -1;
};

std::vector<std::string> Names(const std::vector<TRecoveryCandidate>& found) {
  std::vector<std::string> names;
  for (const TRecoveryCandidate& c : found) names.push_back(c.SongName());
  return names;
}

TEST(RecoveryFolderTest, OnlySnapshotsOfWindowsThatAreGoneAreOffered) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  TLiveWindow live(folder);
  // This process's own window is live too.
  const std::unique_ptr<TRecoverySlot> own = TRecoverySlot::Create(folder);
  ASSERT_TRUE(own);
  WriteSnapshot(own->Path(), {"", 1, "v", "Own", -1, -1});
  // A window that crashed: its lock file names a process that is gone; and one whose lock
  // file went missing altogether.
  {
    const std::string crashed = dir.filePath("window-crashed.rxsnap").toStdString();
    WriteSnapshot(crashed, {"", 2, "v", "Crashed", -1, -1});
    std::ofstream(TSnapshotFile::TempName(crashed)) << "half a write";
    std::ofstream(TRecoverySlot::LockName(crashed)) << "2147483646\nruxbeat\n\n";
  }
  WriteSnapshot(dir.filePath("orphan.rxsnap").toStdString(), {"", 3, "v", "Orphan", -1, -1});

  std::vector<TRecoveryCandidate> found = TRecoveryFolder::Scan(folder);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"Crashed", "Orphan"}));
  for (const TRecoveryCandidate& c : found) {
    EXPECT_FALSE(fs::exists(TSnapshotFile::TempName(c.Path))) << c.Path;
    EXPECT_TRUE(c.Content) << c.Error;
  }
  // While one start holds them, another start sees none of them.
  EXPECT_TRUE(TRecoveryFolder::Scan(folder).empty());
  found.clear();  // kept for later: offered again
  EXPECT_EQ(Names(TRecoveryFolder::Scan(folder)), (std::vector<std::string>{"Crashed", "Orphan"}));

  live.Kill();
  EXPECT_EQ(Names(TRecoveryFolder::Scan(folder)),
            (std::vector<std::string>{"Live", "Crashed", "Orphan"}));
}

// A power cut can leave a lock file empty or half written: it names no process, and only
// whether a live process holds it says whether its snapshot belongs to a live window.
TEST(RecoveryFolderTest, ASnapshotWhoseLockNoLiveProcessHoldsIsOfferedWhateverTheLockHolds) {
  const std::pair<const char*, std::string> locks[] = {
      {"empty", ""},
      {"garbage", std::string("\x01\xff\0zz\n\n\n\n", 9)},
      {"a process that is gone", "2147483646\nruxbeat\n\n"},
      // Ours, as if the number had been given to this live process since.
      {"a number now in use", std::to_string(::getpid()) + "\nruxbeat\n\n"},
  };
  for (const auto& [what, content] : locks) {
    SCOPED_TRACE(what);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string snapshot = dir.filePath("window-cut.rxsnap").toStdString();
    WriteSnapshot(snapshot, {"", 1, "v", "Cut", -1, -1});
    const std::string lock = TRecoverySlot::LockName(snapshot);
    std::ofstream(lock, std::ios::binary) << content;

    // While a process holds the damaged lock, its snapshot is that window's.
    const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(TRecoveryFolder::Scan(folder).empty());
    EXPECT_TRUE(fs::exists(lock));
    ::close(held);

    std::vector<TRecoveryCandidate> found = TRecoveryFolder::Scan(folder);
    EXPECT_EQ(Names(found), std::vector<std::string>{"Cut"});
    // Held now by this start, so that no other start offers it at the same time.
    EXPECT_TRUE(TRecoveryFolder::Scan(folder).empty());
    found.clear();
    EXPECT_FALSE(fs::exists(lock));
  }
}

// A window that ended before its first snapshot leaves only its lock (and perhaps a first
// write cut short): those go once no live process holds them. A lock made moments ago may be
// one a starting window has not taken hold of yet, and stays.
TEST(RecoveryFolderTest, LocksOfWindowsThatEndedBeforeTheirFirstSnapshotAreRemoved) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  auto lockOf = [&](const char* name) {
    return TRecoverySlot::LockName(dir.filePath(name).toStdString());
  };
  auto ageAll = [&] {
    for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry, old);
  };

  // Killed before its first snapshot, with a write cut short.
  {
    TLiveWindow killed(folder, false);
    killed.Kill();
  }
  std::vector<std::string> gone;
  for (const auto& entry : fs::directory_iterator(folder)) gone.push_back(entry.path().string());
  ASSERT_EQ(gone.size(), 1u);
  const std::string killedSnapshot = gone[0].substr(0, gone[0].size() - 5);
  std::ofstream(TSnapshotFile::TempName(killedSnapshot)) << "half";
  gone.push_back(TSnapshotFile::TempName(killedSnapshot));
  // Cut short by a power cut.
  std::ofstream(lockOf("window-empty.rxsnap")).flush();
  gone.push_back(lockOf("window-empty.rxsnap"));
  // Live: another process's window and this one's, neither with a snapshot yet.
  TLiveWindow live(folder, false);
  const std::unique_ptr<TRecoverySlot> own = TRecoverySlot::Create(folder);
  ASSERT_TRUE(own);
  ageAll();
  // Just made, by a window that has not taken hold of it yet.
  std::ofstream(lockOf("window-new.rxsnap")).flush();

  EXPECT_TRUE(TRecoveryFolder::Scan(folder).empty());
  for (const std::string& path : gone) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(TRecoverySlot::LockName(own->Path())));
  EXPECT_TRUE(fs::exists(lockOf("window-new.rxsnap")));
  int left = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++left;
  EXPECT_EQ(left, 3);  // the two live windows' locks and the new one
}

TEST(RecoveryFolderTest, EachSnapshotSaysHowItStandsToTheFileOnTheDisk) {
  QTemporaryDir dir;
  using D = TRecoveryCandidate::TDifference;
  const std::string song = dir.filePath("song.rx").toStdString();
  std::ofstream(song) << "RX10 as it was";
  std::int64_t modified = 0;
  std::int64_t size = 0;
  TRecoveryFolder::Stamp(song, modified, size);
  ASSERT_GT(size, 0);

  EXPECT_EQ(TRecoveryFolder::Compare({"", 1, "v", "n", -1, -1}), D::NeverSaved);
  EXPECT_EQ(TRecoveryFolder::Compare({song, 1, "v", "n", modified, size}), D::Newer);
  // Changed since the window knew it: before the snapshot was taken, or after it.
  EXPECT_EQ(TRecoveryFolder::Compare({song, modified + 1, "v", "n", modified - 5000, size}),
            D::FileChanged);
  EXPECT_EQ(TRecoveryFolder::Compare({song, modified + 1, "v", "n", modified, size + 1}),
            D::FileChanged);
  EXPECT_EQ(TRecoveryFolder::Compare({song, modified - 1, "v", "n", modified - 5000, size}),
            D::FileNewer);
  EXPECT_EQ(TRecoveryFolder::Compare({song + ".gone", 1, "v", "n", modified, size}), D::FileGone);
}

TEST(RecoveryFolderTest, ADamagedSnapshotIsOfferedOnlyToBeDiscardedOrKept) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("bad.rxsnap").toStdString();
  std::ofstream(path) << "RXSN garbage";
  std::vector<TRecoveryCandidate> found = TRecoveryFolder::Scan(dir.path().toStdString());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].Content);
  EXPECT_NE(found[0].DifferenceText().find("damaged"), std::string::npos);
  TRecoverySession session(std::move(found));
  EXPECT_FALSE(session.Recover(0));
  std::string error;
  EXPECT_FALSE(session.SaveAs(0, dir.filePath("x.rx").toStdString(), 0, error));
  EXPECT_FALSE(fs::exists(dir.filePath("x.rx").toStdString()));
  session.Discard(0);
  EXPECT_FALSE(fs::exists(path));
}

TEST(RecoverySessionTest, EachAnswerDoesWhatItSays) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("recovery").toStdString();
  QDir().mkpath(QString::fromStdString(folder));
  const std::string songs = dir.filePath("songs").toStdString();
  fs::create_directories(songs);
  for (const char* name : {"A", "B", "C", "D"})
    WriteSnapshot(folder + "/" + name + ".rxsnap", {"", std::int64_t{name[0]}, "v", name, -1, -1});

  TRecoverySession session(TRecoveryFolder::Scan(folder));
  ASSERT_EQ(session.Count(), 4);
  const std::string pathA = session.At(0).Path;
  const std::string pathB = session.At(1).Path;
  const std::string pathC = session.At(2).Path;

  std::optional<TRecoverySession::TRecovered> recovered = session.Recover(0);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->Content.Song, SongBytes("A"));
  EXPECT_EQ(recovered->Slot->Path(), pathA);
  EXPECT_TRUE(fs::exists(pathA));  // the window keeps it until the song is safe

  // Save as: a song file that loads as the snapshot's song, samples named from its folder.
  std::string error;
  const std::string saved = songs + "/b.rx";
  ASSERT_TRUE(session.SaveAs(0, saved, 0, error)) << error;
  EXPECT_FALSE(fs::exists(pathB));
  TSongFile::TContent content = TSongFile::Parse(TSongFile::ReadFile(saved));
  EXPECT_EQ(content.Name, "B");
  EXPECT_EQ(ResolveStoredPath(content.SamplePaths[0][0], songs + "/"), "/samples/kick.wav");

  session.Discard(0);  // C
  EXPECT_FALSE(fs::exists(pathC));
  session.Later(0);  // D
  EXPECT_EQ(session.Count(), 0);

  // Only D is offered again (A is held by its window).
  EXPECT_EQ(Names(TRecoveryFolder::Scan(folder)), std::vector<std::string>{"D"});
  recovered.reset();  // the window ended without using it: offered again
  EXPECT_EQ(Names(TRecoveryFolder::Scan(folder)), (std::vector<std::string>{"A", "D"}));
}

}  // namespace
