// The instrument list and the instrument commands of the window: rows, add, delete, edit and
// the track's instrument, each undoable; the dialog's copy and the samples the song keeps;
// files dropped on the list.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ClickSample.h"
#include "MainFormFixture.h"
#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditInstrumentForm.h"
#include "app/dialogs/RX_SelectInstrumentForm.h"
#include "app/grid/GridMouseEditing.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/SampleKeeper.h"
#include "app/panels/InstrumentListModel.h"
#include "app/panels/InstrumentListView.h"
#include "app/panels/SongPanel.h"
#include "app/window/InstrumentsController.h"
#include "engine/AudioEngine.h"
#include "model/DrumPattern.h"
#include "model/Song.h"

namespace {

// Each test gets a temporary directory for the WAV and song files it writes. SetUp fails the test
// if that directory is not valid.
class Instruments : public MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    ASSERT_TRUE(Files.isValid());
  }

  // Writes a click sample of `frames` frames at 44100 Hz and returns its path. 5 * 44100 frames is
  // five seconds, long enough for a started preview to still sound when it is checked.
  std::string Wav(const QString& name, int frames = 32) const {
    const std::string path = Files.filePath(name).toStdString();
    WriteClickSample(path, 44100, frames);
    return path;
  }
  TInstrumentListView& List() const { return *Window->SongPanel().InstrumentList(); }
  QString Cell(int row, int column) const {
    return List().model()->index(row, column).data().toString();
  }
  // The action is checked as enabled first, since triggering a disabled QAction does nothing and
  // the test would go on quietly. A failed ASSERT only returns from this helper.
  void Trigger(const char* name) const {
    QAction& action = ActionOf(name);
    ASSERT_TRUE(action.isEnabled()) << name;
    action.trigger();
  }
  // A song of one pattern whose track 0 plays instrument 0 (with `sample` in slot 0) and has a
  // hit on step 0.
  void KickSong(const std::string& sample) {
    TSong& song = Window->Song();
    Trigger("AddInstrument");
    // LoadSample returns 0 on success.
    ASSERT_EQ(song.Instruments[0]->LoadSample(0, sample), 0);
    song.Patterns[0]->Tracks[0]->Instrument = song.Instruments[0];
    song.Patterns[0]->SetTrackSingleHit(0, 0, 100);
    // The song was changed directly, so the list and grid are refreshed to show it.
    Window->Logic().RefreshAll();
  }

  QTemporaryDir Files;
};

TEST_F(Instruments, ListShowsOneRowPerInstrument) {
  Open();
  const QStringList titles = {"Index",           "Name",         "Volume",
                              "MIDI instrument", "Pick samples", "Sample filename(s)"};
  for (int c = 0; c < 6; ++c)
    EXPECT_EQ(List().model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
  // No instrument: one empty row.
  ASSERT_EQ(List().model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "");

  Trigger("AddInstrument");
  // The first instrument takes the place of the blank row rather than adding a row.
  ASSERT_EQ(List().model()->rowCount(), 1);
  const QStringList fresh = {"0", "Empty", "100", "No Instrument", "at random", ""};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(0, c), fresh[c]) << c;

  Trigger("AddInstrument");
  TDrumInstrument& second = *Window->Song().Instruments[1];
  const std::string x = Wav("x.wav");
  const std::string y = Wav("y.wav");
  // Samples go into slots 2 and 5; the file name column joins the used slots' names with ", " in
  // slot order.
  ASSERT_EQ(second.LoadSample(2, x), 0);
  ASSERT_EQ(second.LoadSample(5, y), 0);
  second.Name = "Hat";
  second.Volume = 7;
  // The MIDI column shows note 42 by name, "Closed Hi-Hat", and PickRandom false shows "by
  // velocity".
  second.SetMIDINote(42);
  second.PickRandom = false;
  Window->Logic().RefreshAll();
  const QStringList filled = {
      "1", "Hat", "7", "Closed Hi-Hat", "by velocity", QString::fromStdString(x + ", " + y)};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(1, c), filled[c]) << c;
  // Loading an empty name empties slot 5, leaving only x in the list.
  second.LoadSample(5, "");
  Window->Logic().RefreshAll();
  EXPECT_EQ(Cell(1, 5), QString::fromStdString(x));
}

TEST_F(Instruments, AddAndDeleteAreUndoneAndDeletionBringsBackTheSameSamples) {
  Open();
  TSong& song = Window->Song();
  KickSong(Wav("kick.wav"));
  Trigger("AddInstrument");
  ASSERT_EQ(song.InstrumentCount(), 2);
  // The added instrument becomes the selected row.
  EXPECT_EQ(List().SelectedRow(), 1);
  Trigger("Undo");
  EXPECT_EQ(song.InstrumentCount(), 1);
  Trigger("Redo");
  EXPECT_EQ(song.InstrumentCount(), 2);

  // The sample object is kept to check that undo brings back the same one.
  const auto sample = song.Instruments[0]->Samples[0].Sample;
  TDrumTrack& track = *song.Patterns[0]->Tracks[0];
  List().SelectRow(0);
  Trigger("DeleteInstrument");
  ASSERT_EQ(song.InstrumentCount(), 1);
  EXPECT_EQ(track.Instrument, nullptr);
  // Deleting the instrument clears the track's reference but leaves its hits, and the remaining
  // instrument moves up to row 0.
  EXPECT_TRUE(track.Hits[0]);  // the hits stay
  EXPECT_EQ(Cell(0, 1), "Empty");
  EXPECT_TRUE(Window->Logic().Modified());

  Trigger("Undo");
  ASSERT_EQ(song.InstrumentCount(), 2);
  // Undo restores the same sample object rather than loading the file again.
  EXPECT_EQ(song.Instruments[0]->Samples[0].Sample, sample);  // not loaded again
  EXPECT_EQ(track.Instrument, song.Instruments[0]);
  EXPECT_EQ(Cell(0, 5), QString::fromStdString(Files.filePath("kick.wav").toStdString()));
  Trigger("Redo");
  EXPECT_EQ(song.InstrumentCount(), 1);
  EXPECT_EQ(track.Instrument, nullptr);
}

TEST_F(Instruments, EditOkAssignsTheCopyAndUndoRestoresIt) {
  Open();
  TSong& song = Window->Song();
  const std::string kick = Wav("kick.wav");
  const std::string snare = Wav("snare.wav");
  KickSong(kick);
  TDrumInstrument* instrument = song.Instruments[0];
  const auto oldSample = instrument->Samples[0].Sample;
  // The lambda acts as the user in the dialog. Returning true is taken as OK and false as Cancel,
  // and runner.Runs() counts the showings.
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditInstrumentForm&>(dialog);
    form.NameEdit()->setText("Snare");
    form.ColorBox()->setCurrentIndex(form.ColorBox()->findText("Red"));
    // Typed, not committed: OK completes it.
    form.SampleEdit(0)->setText(QString::fromStdString(snare));
    return true;
  });
  Trigger("EditInstrument");
  EXPECT_EQ(runner.Runs(), 1);
  // OK copies the dialog's edited copy into the existing instrument, so tracks pointing at it keep
  // working.
  EXPECT_EQ(song.Instruments[0], instrument);  // the tracks keep it
  EXPECT_EQ(instrument->Name, "Snare");
  EXPECT_EQ(instrument->Color, 0x000000FFu);
  EXPECT_EQ(instrument->Samples[0].FileName, snare);
  EXPECT_EQ(Cell(0, 1), "Snare");
  // The dialog holds no sample between showings.
  EXPECT_EQ(Window->Instruments().EditForm().EditedInstrument().UsedSlotCount(), 0);

  // Undo restores the name, the colour and the very same sample object.
  Trigger("Undo");
  EXPECT_EQ(instrument->Name, "Empty");
  EXPECT_EQ(instrument->Color, 0u);
  EXPECT_EQ(instrument->Samples[0].Sample, oldSample);
  EXPECT_EQ(Cell(0, 1), "Empty");
  Trigger("Redo");
  EXPECT_EQ(instrument->Name, "Snare");
  EXPECT_EQ(instrument->Samples[0].FileName, snare);
}

TEST_F(Instruments, CancelAfterLoadingAnotherSampleKeepsTheOldOnePlaying) {
  Open();
  TSong& song = Window->Song();
  // A five-second sample, so a voice started at the end is still playing when counted.
  const std::string kick = Wav("kick.wav", 5 * 44100);
  KickSong(kick);
  TDrumInstrument& instrument = *song.Instruments[0];
  const auto oldSample = instrument.Samples[0].Sample;
  // The undo count and modified flag are recorded because Cancel must leave both unchanged.
  const int undoCount = Window->Logic().UndoStack().count();
  const bool modified = Window->Logic().Modified();
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditInstrumentForm&>(dialog);
    // LoadSlot loads into the dialog's copy only; Cancel then discards it.
    EXPECT_TRUE(form.LoadSlot(0, Wav("snare.wav")));
    form.NameEdit()->setText("Changed");
    return false;
  });
  Trigger("EditInstrument");
  EXPECT_EQ(instrument.Name, "Empty");
  EXPECT_EQ(instrument.Samples[0].FileName, kick);
  EXPECT_EQ(instrument.Samples[0].Sample, oldSample);
  EXPECT_EQ(Window->Logic().UndoStack().count(), undoCount);
  EXPECT_EQ(Window->Logic().Modified(), modified);
  ASSERT_EQ(instrument.PlaySample(0), 0);
  // The old sample still plays: starting it gives one voice on its handle.
  EXPECT_EQ(TAudioEngine::Instance().SampleVoices(instrument.Samples[0].Handle()), 1);
}

TEST_F(Instruments, StoredFlaggedColourSurvivesEditLoadAndSave) {
  Open();
  const std::string file = Files.filePath("song.rx").toStdString();
  Trigger("AddInstrument");
  // A colour value is set directly and saved; the window is destroyed before the file is opened
  // again.
  Window->Song().Instruments[0]->Color = 0x20000000;
  ASSERT_EQ(Window->Song().SaveToFile(file), 0);
  Window.reset();

  Open(file);
  List().SelectRow(0);
  TScriptedDialogRunner runner([](QDialog& dialog) {
    dynamic_cast<TRX_EditInstrumentForm&>(dialog).NameEdit()->setText("Renamed");
    return true;
  });
  Trigger("EditInstrument");
  TDrumInstrument& instrument = *Window->Song().Instruments[0];
  EXPECT_EQ(instrument.Name, "Renamed");
  // Editing only the name keeps the stored colour value through the edit, the save and a reload.
  EXPECT_EQ(instrument.Color, 0x20000000u);
  ASSERT_EQ(Window->Song().SaveToFile(file), 0);
  // A separate song read from the file checks what was written, apart from the window.
  TSong reloaded;
  ASSERT_EQ(reloaded.LoadFromFile(file), 0);
  EXPECT_EQ(reloaded.Instruments[0]->Color, 0x20000000u);
}

TEST_F(Instruments, TrackHeadingChoosesTheTracksInstrumentUndoablyButNotWhilePlaying) {
  Open();
  TSong& song = Window->Song();
  KickSong(Wav("kick.wav"));
  Trigger("AddInstrument");
  song.Instruments[1]->Name = "Snare";
  TDrumTrack& track = *song.Patterns[0]->Tracks[0];
  // Holds the names the selection dialog lists, one entry per showing.
  std::vector<std::vector<std::string>> listed;
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_SelectInstrumentForm&>(dialog);
    std::vector<std::string> names;
    for (int i = 0; i < form.InstrumentListBox()->count(); ++i)
      names.push_back(form.InstrumentListBox()->item(i)->text().toStdString());
    listed.push_back(names);
    // The selection dialog opens on the track's current instrument, 0.
    EXPECT_EQ(form.SelectedInstrument(), 0);
    form.InstrumentListBox()->setCurrentRow(1);
    form.OkButton()->click();
    return true;
  });
  TGridMouseEditing& mouse = Window->GridMouseEditing();
  // Cell {0, 1} is track 0's heading. MouseDown and MouseUp are called directly, not through
  // widget events.
  auto rightClickHeading = [&] {
    mouse.MouseDown({0, 1}, Qt::RightButton, {});
    mouse.MouseUp({0, 1}, Qt::RightButton, {});
  };
  rightClickHeading();
  ASSERT_EQ(runner.Runs(), 1);
  EXPECT_EQ(listed[0], (std::vector<std::string>{"Empty", "Snare"}));
  EXPECT_EQ(track.Instrument, song.Instruments[1]);
  Trigger("Undo");
  EXPECT_EQ(track.Instrument, song.Instruments[0]);
  Trigger("Redo");
  EXPECT_EQ(track.Instrument, song.Instruments[1]);
  // Back to instrument 0 so the playback part can check that nothing changes.
  Trigger("Undo");

  // A heading below the tracks names no track.
  mouse.MouseDown({0, 2}, Qt::RightButton, {});
  mouse.MouseUp({0, 2}, Qt::RightButton, {});
  // Row 2 is below the only track, so the dialog was not shown again.
  EXPECT_EQ(runner.Runs(), 1);

  Trigger("PlayLooped");
  Trigger("PlayPattern");
  // The lock can set in after the actions return, so the check retries.
  QTRY_VERIFY(Window->Logic().PlaybackLocked());
  rightClickHeading();
  // Calling the select command directly is refused during playback too.
  Window->Instruments().SelectInstrument(QPoint(10, 10));
  EXPECT_EQ(runner.Runs(), 1);
  EXPECT_EQ(track.Instrument, song.Instruments[0]);
  Trigger("Stop");
  // Playback is stopped and the unlock awaited before teardown.
  QTRY_VERIFY(!Window->Logic().PlaybackLocked());
}

TEST_F(Instruments, MouseOnTheListSelectsOpensThePopupAndEdits) {
  Open();
  Trigger("AddInstrument");
  Trigger("AddInstrument");
  List().SelectRow(0);
  QWidget* viewport = List().viewport();
  const QPoint second = List().visualRect(List().model()->index(1, 1)).center();
  QMenu& popup = *Window->PopupMenu("InstrumentsPopupMenu");
  // A right press selects the row at once; the popup waits for the release.
  QTest::mousePress(viewport, Qt::RightButton, {}, second);
  EXPECT_EQ(List().SelectedRow(), 1);
  EXPECT_FALSE(popup.isVisible());
  QTest::mouseRelease(viewport, Qt::RightButton, {}, second);
  EXPECT_TRUE(popup.isVisible());
  popup.hide();
  // A release on another cell than the press opens nothing.
  const QPoint first = List().visualRect(List().model()->index(0, 1)).center();
  QTest::mousePress(viewport, Qt::RightButton, {}, second);
  QTest::mouseRelease(viewport, Qt::RightButton, {}, first);
  EXPECT_FALSE(popup.isVisible());

  TScriptedDialogRunner runner([](QDialog& dialog) {
    dynamic_cast<TRX_EditInstrumentForm&>(dialog).NameEdit()->setText("Second");
    return true;
  });
  // A double click on a row opens the edit dialog for that row's instrument.
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, second);
  EXPECT_EQ(runner.Runs(), 1);
  EXPECT_EQ(Window->Song().Instruments[1]->Name, "Second");
}

// A press on the empty space below the rows, or Ctrl on the selected row, keeps the selected
// instrument: Delete instrument then deletes it.
TEST_F(Instruments, TheSelectedInstrumentStaysThroughClicksBesideTheRows) {
  Open();
  for (int i = 0; i < 3; ++i) Trigger("AddInstrument");
  Window->Song().Instruments[1]->Name = "Middle";
  Window->Logic().RefreshAll();
  QWidget* viewport = List().viewport();
  const QRect last = List().visualRect(List().model()->index(2, 1));
  // Two row heights below the last row's centre lies empty viewport space.
  const QPoint below = last.center() + QPoint(0, 2 * last.height());
  const QPoint middle = List().visualRect(List().model()->index(1, 1)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, middle);
  ASSERT_EQ(List().SelectedRow(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
  EXPECT_EQ(List().SelectedRow(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, middle);
  EXPECT_EQ(List().SelectedRow(), 1);
  Trigger("DeleteInstrument");
  ASSERT_EQ(Window->Song().InstrumentCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NE(Window->Song().Instruments[i]->Name, "Middle");
}

TEST_F(Instruments, FilesDroppedOnTheListMakeAnInstrument) {
  Open();
  QStringList files;
  // Eleven readable files, plus a missing one inserted at index 1, make twelve paths.
  for (int i = 0; i < 11; ++i)
    files << QString::fromStdString(Wav(QString("Tom Low %1.wav").arg(i)));
  files.insert(1, Files.filePath("missing.wav"));
  // As the file manager does: the drag enters, then drops.
  auto drop = [this](const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List().viewport(), &enter);
    // The enter event must be accepted, or a real drag would never deliver the drop.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List().viewport(), &event);
  };
  drop(files);

  TSong& song = Window->Song();
  // On failure, the message shows the first prompt text, if any.
  ASSERT_EQ(song.InstrumentCount(), 1) << (Prompt.Asked.empty() ? "" : Prompt.Asked[0]);
  const TDrumInstrument& made = *song.Instruments[0];
  EXPECT_EQ(made.Name, "Tom Low 0");
  EXPECT_EQ(made.UsedSlotCount(), 10);
  EXPECT_EQ(made.Samples[0].FileName, files[0].toStdString());
  // The missing file is skipped, so slot 1 gets files[2], "Tom Low 1". Slot 9 gets files[10], "Tom
  // Low 9", and "Tom Low 10", the eleventh readable file, is left out.
  EXPECT_EQ(made.Samples[1].FileName, files[2].toStdString());
  EXPECT_EQ(made.Samples[9].FileName, files[10].toStdString());
  // What was left out is said.
  ASSERT_EQ(Prompt.Asked.size(), 1u);
  EXPECT_NE(Prompt.Asked[0].find("missing.wav: not found"), std::string::npos);
  EXPECT_NE(Prompt.Asked[0].find("Tom Low 10.wav: more than ten files"), std::string::npos);
  // A single undo removes the instrument the drop made.
  Trigger("Undo");
  EXPECT_EQ(song.InstrumentCount(), 0);

  // Nothing loadable: no instrument.
  drop({Files.filePath("missing.wav")});
  EXPECT_EQ(song.InstrumentCount(), 0);
  EXPECT_EQ(Prompt.Asked.size(), 2u);
}

// Run under AddressSanitizer: samples shared between the dialog's copy, the song, the undo
// stack and sounding voices must each be freed exactly once, after their last user.
TEST_F(Instruments, PreviewsOutliveEditsAndDeletionAndTheWindowClosesCleanly) {
  Open();
  TSong& song = Window->Song();
  KickSong(Wav("kick.wav", 5 * 44100));
  const std::string snare = Wav("snare.wav", 5 * 44100);
  // In the dialog, the snare goes into slot 1 of the copy, then the whole instrument and slot 1
  // are previewed before OK.
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditInstrumentForm&>(dialog);
    EXPECT_TRUE(form.LoadSlot(1, snare));
    form.PlayInstrumentButton()->click();
    form.SamplePlayButton(1)->click();
    return true;
  });
  Trigger("EditInstrument");
  ASSERT_EQ(song.Instruments[0]->UsedSlotCount(), 2);
  // Slot 0's handle is kept so its voices can be counted after the instrument is gone.
  const TSampleHandle kept = song.Instruments[0]->Samples[0].Handle();
  ASSERT_EQ(song.Instruments[0]->PlaySample(0), 0);
  const int sounding = TAudioEngine::Instance().SampleVoices(kept);
  ASSERT_GE(sounding, 1);
  List().SelectRow(0);
  Trigger("DeleteInstrument");
  ASSERT_EQ(song.InstrumentCount(), 0);
  // The deleted instrument's preview sounds on.
  EXPECT_EQ(TAudioEngine::Instance().SampleVoices(kept), sounding);
  // The window and song are destroyed while previews still sound.
  Window.reset();
}

TEST_F(Instruments, EditOkThenExit) {
  Open();
  KickSong(Wav("kick.wav"));
  const std::string snare = Wav("snare.wav");
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditInstrumentForm&>(dialog);
    EXPECT_TRUE(form.LoadSlot(0, snare));
    form.PlayInstrumentButton()->click();
    return true;
  });
  Trigger("EditInstrument");
  EXPECT_EQ(Window->Song().Instruments[0]->Samples[0].FileName, snare);
  // The edited song counts as modified, so closing asks about saving; the answer No closes without
  // saving while the preview sounds.
  Prompt.Answer = TPromptAnswer::No;  // do not save
  Window->close();
  Window.reset();
}

}  // namespace
