// The instrument dialog: its controls show and edit only its working copy; the volume edit's
// rules; sample paths load when committed, chosen or dropped, only regular files, relative
// ones from the song's folder, and a failure is shown on the row.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "DialogsFixture.h"
#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditInstrumentForm.h"
#include "app/dialogs/SampleFileChooser.h"
#include "app/logic/SampleKeeper.h"
#include "audio/DrumInstrument.h"
#include "engine/AudioEngine.h"

namespace {

using dialogs_test::WriteClick;

// Sends a drag entering `target` and a drop of `files` on it, as the file manager does.
void DropFiles(QWidget& target, const QStringList& files) {
  // Each path becomes a local-file URL; the drag-enter event goes before the drop, as in a real
  // drag, so the target can accept the drag before it receives the files.
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
}

// Each test gets a fresh temporary folder for its sample files and an initialised audio engine,
// freed again in TearDown, because the form loads and plays samples through it.
class EditInstrumentFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    ASSERT_TRUE(TAudioEngine::Instance().Init("null"));
  }
  void TearDown() override { TAudioEngine::Instance().Free(); }

  // Absolute path of `name` inside the test's temporary folder.
  std::string Path(const char* name) const { return Folder.filePath(name).toStdString(); }
  // Writes a click sample at that path with WriteClick and returns the path, so a test can create
  // and name a loadable file in one step.
  std::string Click(const char* name) const {
    WriteClick(Path(name));
    return Path(name);
  }

  QTemporaryDir Folder;
  // Handed to each form; Release passes still-sounding samples to it, as the preview tests check
  // through Count.
  TSampleKeeper Keeper;
};

TEST_F(EditInstrumentFormTest, ControlsShowTheInstrumentAndEditOnlyTheCopy) {
  TDrumInstrument source;
  source.Name = "Snare";
  // Colours are Windows values with red in the lowest byte, so 0x0000FF is listed as "Red".
  source.Color = 0x0000FF;
  source.Volume = 50;
  source.SetMIDINote(38);
  source.PickRandom = false;
  // LoadSample reports success as 0.
  ASSERT_EQ(source.LoadSample(1, Click("snare.wav")), 0);

  TRX_EditInstrumentForm form(Keeper);
  EXPECT_EQ(form.windowTitle(), "Instrument");
  // The folder ends in a slash; relative sample paths are taken from it.
  form.Prepare(source, Folder.path().toStdString() + "/");
  EXPECT_EQ(form.NameEdit()->text(), "Snare");
  EXPECT_EQ(form.ColorBox()->currentText(), "Red");
  EXPECT_EQ(form.VolumeEdit()->text(), "50");
  EXPECT_EQ(form.MIDIInstrumentList()->currentText(), "38 - Acoustic Snare");
  // PickRandom false shows as the pick-by-velocity radio checked.
  EXPECT_TRUE(form.PickByVelocityRadio()->isChecked());
  EXPECT_EQ(form.SampleEdit(0)->text(), "");
  EXPECT_EQ(form.SampleEdit(1)->text(), QString::fromStdString(Path("snare.wav")));
  // Filling the controls changed nothing, and the copy shares the loaded sample.
  const TDrumInstrument& edited = form.EditedInstrument();
  EXPECT_EQ(edited.Name, "Snare");
  EXPECT_EQ(edited.Volume, 50);
  EXPECT_EQ(edited.MIDINote, 38);
  EXPECT_FALSE(edited.PickRandom);
  // Both instruments refer to the same loaded sample.
  EXPECT_EQ(edited.Samples[1].Sample, source.Samples[1].Sample);

  form.NameEdit()->selectAll();
  QTest::keyClicks(form.NameEdit(), "Rim");
  // Entry 1 of the MIDI list is note 35, as the list test shows.
  form.MIDIInstrumentList()->setCurrentIndex(1);
  form.PickRandomRadio()->click();
  form.ColorBox()->setCurrentIndex(form.ColorBox()->findText("Navy"));
  EXPECT_EQ(edited.Name, "Rim");
  EXPECT_EQ(edited.MIDINote, 35);
  EXPECT_TRUE(edited.PickRandom);
  // Navy is stored as 0x800000: its blue 0x80 sits in the third byte.
  EXPECT_EQ(edited.Color, 0x800000u);
  EXPECT_EQ(source.Name, "Snare");
  EXPECT_EQ(source.MIDINote, 38);
  EXPECT_FALSE(source.PickRandom);
  EXPECT_EQ(source.Color, 0x0000FFu);

  // The name is at most 32 characters.
  form.NameEdit()->selectAll();
  // Forty characters typed, thirty-two kept.
  QTest::keyClicks(form.NameEdit(), QString(40, 'x'));
  EXPECT_EQ(edited.Name, std::string(32, 'x'));
}

TEST_F(EditInstrumentFormTest, MIDIListOffersTheTableAsNoteAndName) {
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  const QComboBox& list = *form.MIDIInstrumentList();
  // One "No Instrument" entry for note 0 plus notes 35..81, 47 notes, gives 48; entry 8 is 35 + 7
  // = 42.
  ASSERT_EQ(list.count(), 48);
  EXPECT_EQ(list.itemText(0), "0 - No Instrument");
  EXPECT_EQ(list.itemText(1), "35 - Acoustic Bass Drum");
  EXPECT_EQ(list.itemText(8), "42 - Closed Hi-Hat");
  EXPECT_EQ(list.itemText(47), "81 - Open Triangle");
  EXPECT_EQ(list.currentIndex(), 0);
}

TEST_F(EditInstrumentFormTest, VolumeTakesDigitsOnlyAndShowsWhatItKept) {
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  QLineEdit& edit = *form.VolumeEdit();
  const TDrumInstrument& edited = form.EditedInstrument();
  edit.selectAll();
  // Typing 2, 5 then 0 gives 2, 25 and would give 250, which is over 100, so the 0 is refused and
  // 25 stays.
  const std::pair<char, int> typed[] = {{'2', 2}, {'5', 25}, {'0', 25}};
  for (const auto& [key, volume] : typed) {
    QTest::keyClick(&edit, key);
    EXPECT_EQ(edited.Volume, volume) << key;
    EXPECT_EQ(edit.text(), QString::number(volume)) << key;
  }
  QTest::keyClick(&edit, Qt::Key_A);
  QTest::keyClick(&edit, Qt::Key_Minus);
  EXPECT_EQ(edit.text(), "25");
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_Backspace);
  // An emptied edit means a volume of 100, and the edit shows it.
  EXPECT_EQ(edited.Volume, 100);
  EXPECT_EQ(edit.text(), "100");
  // Already at 100, the up arrow leaves it there; down then gives 99.
  form.VolumeUpButton()->click();
  EXPECT_EQ(edited.Volume, 100);
  form.VolumeDownButton()->click();
  EXPECT_EQ(edited.Volume, 99);
  EXPECT_EQ(edit.text(), "99");
  // The Up and Down keys step it as the arrows do, within 0..100.
  const std::pair<Qt::Key, int> keys[] = {
      {Qt::Key_Up, 100}, {Qt::Key_Up, 100}, {Qt::Key_Down, 99}, {Qt::Key_Down, 98}};
  for (const auto& [key, volume] : keys) {
    QTest::keyClick(&edit, key);
    EXPECT_EQ(edited.Volume, volume);
    EXPECT_EQ(edit.text(), QString::number(volume));
  }
  // Set straight to 0, Down cannot go lower and Up then gives 1.
  edit.setText("0");
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edited.Volume, 0);
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edited.Volume, 1);
}

TEST_F(EditInstrumentFormTest, ColoursWithoutAnEntryAreListedAsTheyAreAndKept) {
  // Values with no named entry keep an entry showing them: the Default constant, "$" and eight hex
  // digits for a value with bits above 24, and "#" with the bytes as red, green, blue, so 0x123456
  // shows "#563412".
  const std::pair<std::uint32_t, QString> cases[] = {
      {TRX_EditInstrumentForm::DefaultColor, "Default"},
      {0x1FFFFFFF, "$1FFFFFFF"},
      {0x123456, "#563412"},
      {0x0000FF, "Red"},
  };
  TRX_EditInstrumentForm form(Keeper);
  for (const auto& [color, shown] : cases) {
    TDrumInstrument source;
    source.Color = color;
    form.Prepare(source, {});
    EXPECT_EQ(form.ColorBox()->currentText(), shown) << std::hex << color;
    EXPECT_EQ(form.EditedInstrument().Color, color) << std::hex << color;
  }
  // Picking an entry stores its Windows colour value: red in the lowest byte.
  form.ColorBox()->setCurrentIndex(form.ColorBox()->findText("Red"));
  EXPECT_EQ(form.EditedInstrument().Color, 0x000000FFu);
}

TEST_F(EditInstrumentFormTest, CustomEntryTakesTheColourChosenInTheColourDialog) {
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  QColor offered;
  bool answer = true;
  // The scripted runner stands in for the colour dialog: it records the colour offered, picks RGB
  // 1,2,3, and answers OK or Cancel from `answer`.
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& colors = dynamic_cast<QColorDialog&>(dialog);
    offered = colors.currentColor();
    colors.setCurrentColor(QColor(1, 2, 3));
    return answer;
  });
  QComboBox& box = *form.ColorBox();
  box.setCurrentIndex(box.findText("Custom..."));
  EXPECT_EQ(offered, QColor(0, 0, 0));
  // RGB 1,2,3 is stored with red lowest as 0x030201 and listed as "#010203".
  EXPECT_EQ(form.EditedInstrument().Color, 0x030201u);
  EXPECT_EQ(box.currentText(), "#010203");
  // Cancelled: the colour stays, and so does the entry showing it.
  answer = false;
  box.setCurrentIndex(box.findText("Custom..."));
  EXPECT_EQ(runner.Runs(), 2);
  EXPECT_EQ(form.EditedInstrument().Color, 0x030201u);
  EXPECT_EQ(box.currentText(), "#010203");
}

TEST_F(EditInstrumentFormTest, TypedPathLoadsWhenCommittedNotPerKeystroke) {
  Click("kick.wav");
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), Folder.path().toStdString() + "/");
  QLineEdit& edit = *form.SampleEdit(2);
  // Typing alone loads nothing; only Return commits the row.
  QTest::keyClicks(&edit, "kick.wav");
  EXPECT_EQ(form.EditedInstrument().Samples[2].FileName, "");
  QTest::keyClick(&edit, Qt::Key_Return);
  // Relative to the song's folder, stored whole.
  EXPECT_EQ(form.EditedInstrument().Samples[2].FileName, Path("kick.wav"));
  EXPECT_NE(form.EditedInstrument().Samples[2].Handle(), 0u);
  EXPECT_EQ(form.SlotProblem(2), "");
  EXPECT_EQ(edit.text(), QString::fromStdString(Path("kick.wav")));

  // A path still being typed when the dialog ends with OK is loaded too.
  QLineEdit& other = *form.SampleEdit(3);
  // Set without Return, so only accept() can load it.
  other.setText(QString::fromStdString(Click("other.wav")));
  form.accept();
  EXPECT_EQ(form.EditedInstrument().Samples[3].FileName, Path("other.wav"));
}

TEST_F(EditInstrumentFormTest, PathsThatAreNoLoadableFileLeaveTheSlotEmptyAndSayWhy) {
  // A named pipe and a folder named like a sample, which must be refused before any decoding.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  ASSERT_TRUE(QDir(Folder.path()).mkdir("folder.wav"));
  {
    QFile text(QString::fromStdString(Path("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
  }
  const std::pair<std::string, QString> cases[] = {
      {"missing.wav", "not found"},
      {"folder.wav", "a folder, not a file"},
      {"pipe", "not a regular file"},
      {"/dev/null", "not a regular file"},
  };
  TRX_EditInstrumentForm form(Keeper);
  TDrumInstrument source;
  // All five slots start with a good sample, so each refused path must visibly empty its slot.
  for (int slot = 0; slot < 5; ++slot) ASSERT_EQ(source.LoadSample(slot, Click("good.wav")), 0);
  form.Prepare(source, Folder.path().toStdString() + "/");
  int slot = 0;
  for (const auto& [path, why] : cases) {
    QLineEdit& edit = *form.SampleEdit(slot);
    edit.setText(QString::fromStdString(path));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(form.EditedInstrument().Samples[slot].FileName, "") << path;
    EXPECT_EQ(form.SlotProblem(slot), why) << path;
    // The path stays in the row, to be corrected.
    EXPECT_EQ(edit.text(), QString::fromStdString(path));
    // The source instrument keeps its samples whatever happens in the copy.
    EXPECT_EQ(source.Samples[slot].FileName, Path("good.wav")) << path;
    ++slot;
  }
  // A regular file that is no audio: the decoder's reason.
  form.SampleEdit(slot)->setText("notes.wav");
  QTest::keyClick(form.SampleEdit(slot), Qt::Key_Return);
  EXPECT_EQ(form.EditedInstrument().Samples[slot].FileName, "");
  EXPECT_NE(form.SlotProblem(slot), "");

  // Emptying a row empties the slot without a complaint; a good path clears the mark.
  form.SampleEdit(0)->setText(QString::fromStdString(Path("good.wav")));
  QTest::keyClick(form.SampleEdit(0), Qt::Key_Return);
  EXPECT_EQ(form.SlotProblem(0), "");
  form.SampleEdit(0)->clear();
  // An empty row with Return clears the slot and records no problem.
  QTest::keyClick(form.SampleEdit(0), Qt::Key_Return);
  EXPECT_EQ(form.EditedInstrument().Samples[0].FileName, "");
  EXPECT_EQ(form.SlotProblem(0), "");
}

// Enter in a sample row loads that row and the dialog stays; the red reason of a failed path
// goes as soon as the row's text changes.
TEST_F(EditInstrumentFormTest, EnterInARowLoadsItAndTheDialogStays) {
  Click("kick.wav");
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), Folder.path().toStdString() + "/");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QLineEdit& edit = *form.SampleEdit(1);
  edit.setFocus();
  // Return and keypad Enter are checked alike: each loads the row without closing the dialog.
  for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
    edit.clear();
    QTest::keyClicks(&edit, "missing.wav");
    QTest::keyClick(&edit, enter);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.SlotProblem(1), "not found");

    edit.selectAll();
    // Any change to the row's text clears the "not found" mark before anything is loaded.
    QTest::keyClick(&edit, Qt::Key_K);
    EXPECT_EQ(form.SlotProblem(1), "");
    EXPECT_EQ(form.EditedInstrument().Samples[1].FileName, "");
    QTest::keyClicks(&edit, "ick.wav");
    QTest::keyClick(&edit, enter);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.EditedInstrument().Samples[1].FileName, Path("kick.wav"));
    EXPECT_EQ(form.SlotProblem(1), "");
  }
  // Enter elsewhere still presses OK.
  form.NameEdit()->setFocus();
  QTest::keyClick(form.NameEdit(), Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(EditInstrumentFormTest, EllipsisButtonLoadsTheChosenFile) {
  const std::string kick = Click("kick.wav");
  std::vector<std::string> asked;
  std::optional<std::string> answer = kick;
  // The scripted chooser records the row's current text and answers `answer`; std::nullopt stands
  // for a cancelled choice.
  TScriptedSampleFileChooser chooser([&](const std::string& current) {
    asked.push_back(current);
    return answer;
  });
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  form.SampleEdit(4)->setText("typed.wav");
  form.SampleBrowseButton(4)->click();
  EXPECT_EQ(asked, (std::vector<std::string>{"typed.wav"}));
  EXPECT_EQ(form.EditedInstrument().Samples[4].FileName, kick);
  // A cancelled choice keeps the slot's file.
  answer.reset();
  form.SampleBrowseButton(4)->click();
  EXPECT_EQ(form.EditedInstrument().Samples[4].FileName, kick);
}

TEST_F(EditInstrumentFormTest, FilesDroppedOnARowFillSlotsFromThere) {
  const QStringList files = {QString::fromStdString(Click("a.wav")),
                             QString::fromStdString(Path("gone.wav")),
                             QString::fromStdString(Click("c.wav"))};
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  // Dropped on row 7, the three files fill slots 7, 8 and 9 in order; the missing file still takes
  // slot 8 and marks it "not found", so two slots are used.
  DropFiles(*form.SampleRow(7), files);
  const TDrumInstrument& edited = form.EditedInstrument();
  EXPECT_EQ(edited.Samples[7].FileName, Path("a.wav"));
  EXPECT_EQ(edited.Samples[8].FileName, "");
  EXPECT_EQ(form.SlotProblem(8), "not found");
  EXPECT_EQ(edited.Samples[9].FileName, Path("c.wav"));
  EXPECT_EQ(edited.UsedSlotCount(), 2);
}

TEST_F(EditInstrumentFormTest, ReleasedPreviewPlaysToItsEnd) {
  // Five seconds: it still sounds when the dialog lets go of it.
  WriteClick(Path("long.wav"), 5 * 44100);
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  ASSERT_TRUE(form.LoadSlot(0, Path("long.wav")));
  const TSampleHandle handle = form.EditedInstrument().Samples[0].Handle();
  QTest::mousePress(form.SamplePlayButton(0), Qt::LeftButton);
  QTest::mouseRelease(form.SamplePlayButton(0), Qt::LeftButton);
  EXPECT_EQ(TAudioEngine::Instance().SampleVoices(handle), 1);
  // Release hands the sounding sample to Keeper, and its voice keeps playing.
  form.Release();
  EXPECT_EQ(Keeper.Count(), 1);
  EXPECT_EQ(TAudioEngine::Instance().SampleVoices(handle), 1);
  // A silent sample is not kept.
  ASSERT_TRUE(form.LoadSlot(1, Path("long.wav")));
  form.Release();
  EXPECT_EQ(Keeper.Count(), 1);
}

TEST_F(EditInstrumentFormTest, KeptSampleIsLetGoOnceItFallsSilent) {
  // One second: it still sounds when released, and ends soon after.
  WriteClick(Path("second.wav"), 44100);
  TRX_EditInstrumentForm form(Keeper);
  form.Prepare(TDrumInstrument(), {});
  ASSERT_TRUE(form.LoadSlot(0, Path("second.wav")));
  const TSampleHandle handle = form.EditedInstrument().Samples[0].Handle();
  ASSERT_EQ(form.EditedInstrument().PlaySample(0), 0);
  form.Release();
  ASSERT_EQ(Keeper.Count(), 1);
  // Keeper must empty itself once the one-second sample ends; WaitUntil polls for that.
  EXPECT_TRUE(dialogs_test::WaitUntil([&] { return Keeper.Count() == 0; }));
  // Freed in the engine with its last holder.
  EXPECT_EQ(TAudioEngine::Instance().SampleData(handle), nullptr);
}

}  // namespace
