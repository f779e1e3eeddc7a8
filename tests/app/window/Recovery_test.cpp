// Recovery in the window: the dialog at start-up opens the chosen song as a modified song under
// its own file name, the window keeps that snapshot as its own, and Save song writes the file
// where it belongs and lets the snapshot go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "MainFormFixture.h"
#include "app/dialogs/RecoveryDialog.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/RecoverySlot.h"
#include "app/recovery/SnapshotFile.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace fs = std::filesystem;

namespace {

using WindowRecovery = MainFormFixture;

TEST_F(WindowRecovery, RecoverOpensTheSongModifiedUnderItsOwnFileAndSaveWritesItThere) {
  QTemporaryDir songs;
  const std::string file = songs.filePath("groove.rx").toStdString();
  TSong lost;
  lost.Name = "Groove";
  lost.AddPattern();
  lost.Patterns[0]->AddTrack(0);
  lost.Patterns[0]->SetTrackSingleHit(0, 4, 111);
  lost.InsertSequenceEntry(0, 0, 3);
  const std::vector<std::uint8_t> bytes = TSongFile::ToBytes(lost);
  const std::string folder = TRecoveryFolder::Default();
  fs::create_directories(folder);
  const std::string snapshot = folder + "/window-gone.rxsnap";
  TSnapshotFile::WriteAtomically(snapshot,
                                 TSnapshotFile::Encode({file, 1, "v", "Groove", -1, -1}, bytes));

  TRX_MainForm& window = Open();
  bool answered = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TRecoveryDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton*>("RecoverButton")->click();
    answered = true;
  });
  window.OfferRecovery();
  ASSERT_TRUE(answered);

  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [groove.rx *]");
  EXPECT_EQ(window.Song().FileName, file);
  EXPECT_EQ(TSongFile::ToBytes(window.Song()), bytes);
  EXPECT_EQ(window.Autosaver().Slot()->Path(), snapshot);

  ActionOf("SaveSong").trigger();
  EXPECT_EQ(TSongFile::ReadFile(file), bytes);
  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [groove.rx]");
  window.Autosaver().WaitIdle();
  EXPECT_FALSE(fs::exists(snapshot));
  EXPECT_TRUE(TRecoveryFolder::Scan(folder).empty());
}

// The snapshot notes the pattern being edited, and the recovered song opens on it rather than
// on its first pattern.
TEST_F(WindowRecovery, TheRecoveredSongOpensOnThePatternBeingEdited) {
  TRX_MainForm& window = Open();
  for (int i = 0; i < 3; ++i) ActionOf("AddPattern").trigger();
  ASSERT_GE(window.Song().PatternCount(), 3);
  window.SelectPattern(1);
  window.Autosaver().SnapshotNow();
  const std::string own = window.Autosaver().Slot()->Path();
  EXPECT_EQ(TSnapshotFile::Read(own).Header.Pattern, 1);

  // The same snapshot as a window that is gone left it.
  const std::string gone = TRecoveryFolder::Default() + "/window-gone.rxsnap";
  fs::copy_file(own, gone);
  window.SelectPattern(0);
  Prompt.Answer = TPromptAnswer::No;  // the song in the window need not be saved
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TRecoveryDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->List().topLevelItemCount(), 1);
    dialog->findChild<QPushButton*>("RecoverButton")->click();
  });
  window.OfferRecovery();
  EXPECT_EQ(window.Autosaver().Slot()->Path(), gone);
  EXPECT_EQ(window.CurrentPattern(), 1);

  // The changes are let go: nothing is left for a later start.
  ActionOf("NewSong").trigger();
  window.Autosaver().WaitIdle();
  EXPECT_TRUE(TRecoveryFolder::Scan(TRecoveryFolder::Default()).empty());
}

TEST_F(WindowRecovery, NothingToRecoverShowsNoDialog) {
  TRX_MainForm& window = Open();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  window.OfferRecovery();
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
}

}  // namespace
