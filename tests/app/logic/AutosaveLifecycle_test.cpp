// The recovery snapshot over a document's life: written while the song has unsaved changes,
// never touching the modified mark, the undo history or the song file; removed exactly when
// the rules say (saved, "No" to the save question, back at the saved state, autosave off) and
// kept otherwise (a failed save, a cancelled close).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "LogicFixture.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/RecoverySlot.h"
#include "app/recovery/SnapshotFile.h"
#include "model/Song.h"
#include "model/SongFile.h"

using namespace logic_test;
using A = TPromptAnswer;
namespace fs = std::filesystem;

namespace {

class AutosaveLifecycleTest : public TLogicTest {
 protected:
  void SetUp() override {
    TLogicTest::SetUp();
    Attach();
  }
  void TearDown() override {
    Detach();
    TLogicTest::TearDown();
  }
  void Attach() {
    Saver = std::make_unique<TAutosaver>(*Logic, TRecoverySlot::Create(Path("recovery")));
    Logic->SetObserver(Saver.get());
  }
  void Detach() {
    if (Logic) Logic->SetObserver(nullptr);
    Saver.reset();
  }
  void Fresh() {
    Detach();
    Restart();
    Attach();
  }
  bool SnapshotExists() {
    Saver->WaitIdle();
    return fs::exists(Saver->Slot()->Path());
  }
  TSnapshotFile::TContent Snapshot() { return TSnapshotFile::Read(Saver->Slot()->Path()); }

  std::unique_ptr<TAutosaver> Saver;
};

TEST_F(AutosaveLifecycleTest, ASnapshotHoldsTheUnsavedSongAndLeavesTheMarkAndTheFileAlone) {
  SaveAs("beat.rx");
  const auto savedBytes = TSongFile::ReadFile(Path("beat.rx"));
  ToggleHit(2);
  ToggleHit(5);
  Saver->SnapshotNow();

  ASSERT_TRUE(SnapshotExists());
  const TSnapshotFile::TContent snapshot = Snapshot();
  EXPECT_EQ(snapshot.Song, SongBytes());
  EXPECT_EQ(snapshot.Header.SongFile, Song().FileName);
  EXPECT_EQ(snapshot.Header.SongName, "New Song");
  EXPECT_EQ(TRecoveryFolder::Compare(snapshot.Header), TRecoveryCandidate::TDifference::Newer);
  // The user's mark, undo history and file are as they were.
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(View.Caption, "Ruxbeat - [beat.rx *]");
  EXPECT_EQ(Logic->UndoStack().count(), 2);
  EXPECT_FALSE(Logic->UndoStack().isClean());
  EXPECT_EQ(TSongFile::ReadFile(Path("beat.rx")), savedBytes);
  // Nothing beside the song: no snapshot, no backup, no temporary file.
  EXPECT_EQ(QDir(Dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"beat.rx", "recovery"}));

  // A song never saved is snapshot too, saying so.
  Fresh();
  ToggleHit(1);
  Saver->SnapshotNow();
  ASSERT_TRUE(SnapshotExists());
  EXPECT_EQ(Snapshot().Header.SongFile, "");
  EXPECT_EQ(Snapshot().Song, SongBytes());
}

TEST_F(AutosaveLifecycleTest, TheSnapshotGoesOnlyWhenTheRulesSay) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool kept;
  };
  const Case cases[] = {
      {"saved", [&] { SaveAs("s.rx"); }, false},
      {"save failed",
       [&] {
         Files.Answers.push_back(Path("no/such/folder/s.rx"));
         EXPECT_FALSE(Logic->SaveSongAs());
       },
       true},
      {"save cancelled", [&] { EXPECT_FALSE(Logic->SaveSongAs()); }, true},
      {"close: No",
       [&] {
         Prompt.Push(A::No);
         EXPECT_TRUE(Logic->CloseQuery());
       },
       false},
      {"close: Cancel",
       [&] {
         Prompt.Push(A::Cancel);
         EXPECT_FALSE(Logic->CloseQuery());
       },
       true},
      {"close: Yes, save fails",
       [&] {
         Prompt.Push(A::Yes);
         Files.Answers.push_back(Path("no/such/folder/s.rx"));
         EXPECT_FALSE(Logic->CloseQuery());
       },
       true},
      {"new song: No",
       [&] {
         Prompt.Push(A::No);
         EXPECT_TRUE(Logic->NewSong());
       },
       false},
      {"open: No",
       [&] {
         WriteSongFile(Path("other.rx"), "Other", "P");
         Files.Answers.push_back(Path("other.rx"));
         Prompt.Push(A::No);
         EXPECT_TRUE(Logic->OpenSong());
       },
       false},
      {"undone to the saved state", [&] { Logic->UndoEdit(); }, false},
      {"autosave switched off", [&] { Saver->Configure(false, 2000); }, false},
      {"an edit after the snapshot", [&] { ToggleHit(9); }, true},
  };
  for (const Case& c : cases) {
    Fresh();
    ToggleHit(3);
    Saver->SnapshotNow();
    ASSERT_TRUE(SnapshotExists()) << c.what;
    c.act();
    EXPECT_EQ(SnapshotExists(), c.kept) << c.what;
  }
}

// Ended from outside (a signal, a logout): the close's unseen "No" keeps the unsaved work,
// including the edit whose snapshot was not yet due.
TEST_F(AutosaveLifecycleTest, AnEndFromOutsideKeepsTheLatestWork) {
  ToggleHit(3);
  Saver->SnapshotNow();
  ToggleHit(8);
  Saver->KeepForRecovery();
  Prompt.Push(A::No);
  EXPECT_TRUE(Logic->CloseQuery());
  ASSERT_TRUE(SnapshotExists());
  EXPECT_EQ(Snapshot().Song, SongBytes());
}

// Another window starting, this one starting again: nothing removes a snapshot.
TEST_F(AutosaveLifecycleTest, AFailedSnapshotIsToldAndSoIsTheNextOneWritten) {
  QSignalSpy told(Saver.get(), &TAutosaver::WriteErrorChanged);
  const auto nextNews = [&told](qsizetype count) {
    if (told.count() < count) told.wait(5000);
    return told.count() == count ? told.last().at(0).toString() : QString("(no news)");
  };
  // The recovery folder has become a file: nothing can be written in it.
  const fs::path folder = fs::path(Saver->Slot()->Path()).parent_path();
  fs::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  ToggleHit(2);
  Saver->SnapshotNow();
  const QString reason = nextNews(1);
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_NE(reason, "(no news)");
  EXPECT_EQ(Saver->SnapshotsWritten(), 0);
  // A second failure is no news.
  ToggleHit(3);
  Saver->SnapshotNow();
  QCoreApplication::processEvents();
  EXPECT_EQ(told.count(), 1);

  fs::remove(folder);
  fs::create_directories(folder);
  ToggleHit(4);
  Saver->SnapshotNow();
  EXPECT_EQ(nextNews(2), "");
  EXPECT_TRUE(SnapshotExists());
  EXPECT_EQ(Snapshot().Song, SongBytes());
}

TEST_F(AutosaveLifecycleTest, StartingWindowsRemoveNoSnapshot) {
  ToggleHit(4);
  Saver->SnapshotNow();
  const std::string path = Saver->Slot()->Path();
  TRecordingView view;
  TMainFormLogic other(view, Files, Runner);
  TAutosaver otherSaver(other, TRecoverySlot::Create(Path("recovery")));
  other.SetObserver(&otherSaver);
  other.StartUp(std::nullopt);
  otherSaver.WaitIdle();
  EXPECT_TRUE(fs::exists(path));
  other.SetObserver(nullptr);
}

// Off means no snapshot at all; on again, the pending changes are snapshot.
TEST_F(AutosaveLifecycleTest, SwitchedOffNothingIsWritten) {
  Saver->Configure(false, 2000);
  ToggleHit(1);
  Saver->SnapshotNow();
  EXPECT_FALSE(SnapshotExists());
  EXPECT_EQ(Saver->SnapshotsWritten(), 0);
  Saver->Configure(true, 2000);
  Saver->SnapshotNow();
  EXPECT_TRUE(SnapshotExists());
}

// The timed path, as the window runs it: the snapshot lands within the delay after an edit
// (less the allowance kept for writing), and a stream of edits does not put it off.
TEST_F(AutosaveLifecycleTest, EditsReachTheDiskWithinTheDelay) {
  Saver->Configure(true, 1000);
  QElapsedTimer clock;
  clock.start();
  ToggleHit(1);
  // Edits every 100 ms keep coming; the first snapshot does not wait for them to stop.
  while (Saver->SnapshotsWritten() == 0 && clock.elapsed() < 5000) {
    QTest::qWait(100);
    ToggleHit(2);
  }
  EXPECT_EQ(Saver->SnapshotsWritten(), 1);
  EXPECT_LT(clock.elapsed(), 1000 + 500);  // generous: a busy machine delays the timer
  EXPECT_TRUE(Logic->Modified());
}

TEST_F(AutosaveLifecycleTest, ARecoveredSongIsModifiedUnderItsOwnFileAndSavesThere) {
  // A song saved, then changed: the snapshot of the change as a crashed window left it.
  SaveAs("mine.rx");
  ToggleHit(6);
  ToggleHit(7);
  Saver->SnapshotNow();
  const TSnapshotFile::TContent snapshot = Snapshot();
  const auto onScreen = SongBytes();

  // The next start, in the same folder.
  Detach();
  Logic = std::make_unique<TMainFormLogic>(View, Files, Runner);
  Logic->StartUp(std::nullopt);
  Attach();
  ASSERT_TRUE(Logic->OpenRecovered(snapshot.Song, snapshot.Header.SongFile));
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(View.Caption, "Ruxbeat - [mine.rx *]");
  EXPECT_EQ(SongBytes(), onScreen);
  Files.Requests.clear();
  EXPECT_TRUE(Logic->SaveSong());  // no dialog: the file is known
  EXPECT_TRUE(Files.Requests.empty());
  EXPECT_EQ(TSongFile::ReadFile(Path("mine.rx")), onScreen);
  EXPECT_FALSE(Logic->Modified());
}

}  // namespace
