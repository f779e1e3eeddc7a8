// Which snapshots are offered at start-up: only those of windows whose process is gone, each
// described against the song file on the disk; and what each answer of the session does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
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

// A process that holds a slot of `folder` with a snapshot in it until it is killed: a live
// window of another program instance.
class TLiveWindow {
 public:
  explicit TLiveWindow(const std::string& folder) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    Pid = ::fork();
    if (Pid == 0) {
      std::unique_ptr<TRecoverySlot> slot = TRecoverySlot::Create(folder);
      if (slot) WriteSnapshot(slot->Path(), {"", 1, "v", "Live", -1, -1});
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
