// The pattern list, the pattern property editors and the song name edit of the window: what
// they show, how the current pattern follows the list, and that every edit made through them
// is one undoable step that changes the song only when it changes something.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include "MainFormFixture.h"
#include "app/grid/PatternGrid.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternContent.h"
#include "app/panels/PatternListModel.h"
#include "app/panels/PatternListView.h"
#include "app/panels/PatternPanel.h"
#include "app/panels/PatternProperties.h"
#include "app/panels/SongPanel.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace {

// Each test starts from the window that SetUp opens on a new song with one pattern; the helpers
// reach the pattern list, the property editors and the song name edit through that window.
class PatternPanel : public MainFormFixture {
 protected:
  // The base set-up runs first, then Open, so every helper below finds Window already opened.
  void SetUp() override {
    MainFormFixture::SetUp();
    Open();
  }
  TSong& Song() { return Window->Song(); }
  TDrumPattern& Pattern(int index) { return *Song().Patterns[index]; }
  TPatternListView& List() { return *Window->PatternPanel().PatternList(); }
  TPatternProperties& Editors() { return *Window->PatternPanel().Properties(); }
  QLineEdit& SongName() { return *Window->SongPanel().SongNameEdit(); }
  // Saves the whole song as its file bytes; tests compare these bytes before and after an edit, so
  // equal bytes mean the edit changed nothing the file keeps.
  std::vector<std::uint8_t> Bytes() { return TSongFile::ToBytes(Song()); }
  // The list's rows as "name length" texts.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const QAbstractItemModel& model = *List().model();
    for (int r = 0; r < model.rowCount(); ++r) {
      // Column 0 holds the name and column 1 the length, joined by one space; a row with both
      // texts empty therefore reads " ", as the delete test expects once no pattern is left.
      rows.push_back(
          (model.index(r, 0).data().toString() + " " + model.index(r, 1).data().toString())
              .toStdString());
    }
    return rows;
  }
  // Gives -1 unless exactly one row is selected, so a test can tell "nothing selected" apart from
  // row 0.
  int SelectedRow() {
    const QModelIndexList rows = List().selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0].row() : -1;
  }
  // Selects everything in the field and types `text` over it, key by key; a final "\n" is
  // the Enter key.
  void TypeOver(QWidget& field, QString text) {
    // Focus comes first so the key clicks reach the field; Ctrl+A then selects the old text so the
    // typing replaces it instead of inserting into it.
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    // For example "3\n" types "3" and then presses Return, which commits; "97" without the newline
    // types only.
    const bool enter = text.endsWith('\n');
    if (enter) text.chop(1);
    QTest::keyClicks(&field, text);
    if (enter) QTest::keyClick(&field, Qt::Key_Return);
  }
  // Adds patterns named P1, P2, ... straight through the model and shows them.
  void AddNamedPatterns(int count) {
    for (int i = 0; i < count; ++i) {
      Song().AddPattern();
      // The new pattern's index is PatternCount() - 1, and the song already has pattern 0, so the
      // first pattern added here is named P1.
      Song().Patterns.Last()->Name = "P" + std::to_string(Song().PatternCount() - 1);
      Song().Patterns.Last()->AddTrack(0);
    }
    // The song was changed directly rather than through an undo command, so the logic is told
    // about it and the views are refreshed; otherwise the list would not show the added patterns.
    Window->Logic().SongChangedOutsideUndo();
    Window->Logic().RefreshAll();
  }
  // The song counts as saved.
  void MarkSaved() {
    // Marking the undo stack clean makes Modified false; the assertion only ends this helper, not
    // the calling test.
    Window->Logic().UndoStack().setClean();
    ASSERT_FALSE(Window->Logic().Modified());
  }
  void Click(int row, Qt::MouseButton button = Qt::LeftButton) {
    // Clicks the centre of the row's name cell; visualRect gives viewport coordinates, so the
    // click goes to the viewport.
    const QRect cell = List().visualRect(List().model()->index(row, 0));
    QTest::mouseClick(List().viewport(), button, {}, cell.center());
  }
  void Wheel(int notches) {
    const QPointF pos = List().viewport()->rect().center();
    // Each notch is 120 units of angle delta; a positive y turns the wheel up and a negative one
    // turns it down, so Wheel(-1) moves one row down the list.
    QWheelEvent event(pos, List().viewport()->mapToGlobal(pos), {}, {0, 120 * notches},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(List().viewport(), &event);
  }
  QMenu& Popup() { return *Window->PopupMenu("PatternListPopupMenu"); }
};

TEST_F(PatternPanel, ANewSongShowsItsOnePatternInTheListAndTheEditors) {
  // One beat lasts 60/120 s and holds 4 steps, so each step is 0.125 s and the 16 steps take the
  // 0:00:02 shown.
  EXPECT_EQ(Rows(), std::vector<std::string>{"New Drum Pattern 0:00:02"});
  EXPECT_EQ(SelectedRow(), 0);
  const QAbstractItemModel& model = *List().model();
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Pattern Name");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Length");
  EXPECT_EQ(List().selectionBehavior(), QAbstractItemView::SelectRows);

  EXPECT_EQ(Editors().NameEdit()->text(), "New Drum Pattern");
  EXPECT_EQ(Editors().TempoEdit()->text(), "120");
  EXPECT_EQ(Editors().BeatsEdit()->text(), "4");
  EXPECT_EQ(Editors().BeatTypeCombo()->currentText(), "16");
  EXPECT_EQ(Editors().StepsPerBeatEdit()->text(), "4");
  QStringList beatTypes;
  for (int i = 0; i < Editors().BeatTypeCombo()->count(); ++i)
    beatTypes << Editors().BeatTypeCombo()->itemText(i);
  // The beat type can only be a power of two from 1 to 16, chosen from the list, since the combo
  // is not editable.
  EXPECT_EQ(beatTypes.join(' '), "1 2 4 8 16");
  EXPECT_FALSE(Editors().BeatTypeCombo()->isEditable());
  EXPECT_EQ(SongName().text(), "New Song");
  EXPECT_FALSE(Window->Logic().Modified());

  // The columns fill the list's width: "Length" as wide as its texts, the names the rest, a
  // long name cut short rather than pushing "Length" out of sight.
  const QFontMetrics metrics(List().font());
  // The two column widths must add up to exactly the viewport's width, and each column must be
  // wider than its header and its longest text.
  const auto fitsTheList = [&] {
    EXPECT_EQ(List().columnWidth(0) + List().columnWidth(1), List().viewport()->width());
    EXPECT_GT(List().columnWidth(1), metrics.horizontalAdvance("Length"));
    EXPECT_GT(List().columnWidth(1), metrics.horizontalAdvance("0:00:02"));
    EXPECT_GT(List().columnWidth(0), metrics.horizontalAdvance("Pattern Name"));
  };
  fitsTheList();
  TypeOver(*Editors().NameEdit(), QString(32, 'W'));
  fitsTheList();
  EXPECT_LT(List().columnWidth(0), metrics.horizontalAdvance(QString(32, 'W')));

  // Once the user has sized a column, a long name widens its column and a short one never
  // narrows it again.
  QTest::mousePress(List().horizontalHeader()->viewport(), Qt::LeftButton);
  List().horizontalHeader()->resizeSection(1, 90);
  QTest::mouseRelease(List().horizontalHeader()->viewport(), Qt::LeftButton);
  TypeOver(*Editors().NameEdit(), QString(32, 'M'));
  const int widened = List().columnWidth(0);
  EXPECT_GT(widened, metrics.horizontalAdvance(QString(32, 'M')));
  // A one-letter name does not narrow the column a long name widened, and the Length column keeps
  // the 90 pixels it was given.
  TypeOver(*Editors().NameEdit(), "W");
  EXPECT_EQ(List().columnWidth(0), widened);
  EXPECT_EQ(List().columnWidth(1), 90);
}

TEST_F(PatternPanel, TypingInTheMiddleOfANameKeepsTheCursorWhereItIs) {
  // Both edits start with "New"; the cursor placed after those three letters moves to 5 once "XY"
  // is typed, so an update of the text from the model must not send it to the end.
  for (QLineEdit* edit : {Editors().NameEdit(), &SongName()}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    edit->setFocus();
    edit->setCursorPosition(3);
    QTest::keyClicks(edit, "XY");
    EXPECT_EQ(edit->cursorPosition(), 5);
    EXPECT_TRUE(edit->text().startsWith("NewXY"));
  }
  EXPECT_EQ(Pattern(0).Name, "NewXY Drum Pattern");
  EXPECT_EQ(Song().Name, "NewXY Song");
  EXPECT_EQ(Rows()[0], "NewXY Drum Pattern 0:00:02");
  // The title shows the song name, with an asterisk because the song now differs from its saved
  // state.
  EXPECT_EQ(Window->windowTitle().toStdString(), "Ruxbeat - [NewXY Song *]");
}

TEST_F(PatternPanel, TheCurrentPatternFollowsTheListWhicheverWayItsRowMoves) {
  // The song then has five patterns, 0 to 4, so End reaches 4.
  AddNamedPatterns(4);
  Window->SelectPattern(0);
  struct TStep {
    const char* Name;
    std::function<void()> Move;
    int Current;
  };
  // The steps run in order, each from where the last one left off: one notch down from 0 gives 1,
  // two more give 3, and five up from 3 stop at 0 instead of going past the top.
  const TStep steps[] = {
      {"click", [&] { Click(2); }, 2},
      {"up", [&] { QTest::keyClick(&List(), Qt::Key_Up); }, 1},
      {"end", [&] { QTest::keyClick(&List(), Qt::Key_End); }, 4},
      {"home", [&] { QTest::keyClick(&List(), Qt::Key_Home); }, 0},
      {"wheel down", [&] { Wheel(-1); }, 1},
      {"wheel down twice", [&] { Wheel(-2); }, 3},
      {"wheel up past the top", [&] { Wheel(5); }, 0},
      {"down", [&] { QTest::keyClick(&List(), Qt::Key_Down); }, 1},
      {"right click", [&] { Click(3, Qt::RightButton); }, 3},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Move();
    EXPECT_EQ(Window->CurrentPattern(), step.Current);
    EXPECT_EQ(SelectedRow(), step.Current);
    EXPECT_EQ(Window->PatternPanel().PatternGrid()->PatternIndex(), step.Current);
    EXPECT_EQ(Editors().NameEdit()->text().toStdString(), Pattern(step.Current).Name);
    // The right-click step opens the popup; it is hidden after every step so the next step acts on
    // the list.
    Popup().hide();
  }
}

TEST_F(PatternPanel, ARightClickOpensThePopupMenuOverRowsTitlesAndTheSpaceBelow) {
  AddNamedPatterns(1);
  // The popup is hidden before the click so the result reflects only this click.
  auto releasedOpens = [&](QWidget* on, QPoint pos) {
    Popup().hide();
    QTest::mouseClick(on, Qt::RightButton, {}, pos);
    const bool shown = Popup().isVisible();
    Popup().hide();
    return shown;
  };
  const QRect row1 = List().visualRect(List().model()->index(1, 0));
  EXPECT_TRUE(releasedOpens(List().viewport(), row1.center()));
  EXPECT_EQ(Window->CurrentPattern(), 1);
  // Three pixels above the viewport's bottom edge lies below both rows, in the empty space of the
  // list.
  EXPECT_TRUE(releasedOpens(List().viewport(), {5, List().viewport()->height() - 3}));
  EXPECT_TRUE(releasedOpens(List().horizontalHeader()->viewport(), {10, 5}));
  // A right click on empty space or on the header keeps the current pattern that the row click
  // chose.
  EXPECT_EQ(Window->CurrentPattern(), 1);

  // Pressed on one row and released on another: nothing.
  const QRect row0 = List().visualRect(List().model()->index(0, 0));
  // The press is on row 0 and the release on row 1, so the popup must stay closed.
  QTest::mousePress(List().viewport(), Qt::RightButton, {}, row0.center());
  QTest::mouseRelease(List().viewport(), Qt::RightButton, {}, row1.center());
  EXPECT_FALSE(Popup().isVisible());
}

TEST_F(PatternPanel, AddPatternGivesTracksForUpToSixteenInstruments) {
  struct TCase {
    int Instruments;  // in the song before the pattern is added
    int Tracks;
  };
  // With no instrument the pattern gets one track without an instrument; with 3 it gets 3 tracks;
  // with 20 it gets only 16, given to the first instruments in order.
  for (const TCase& c : {TCase{0, 1}, TCase{3, 3}, TCase{20, 16}}) {
    SCOPED_TRACE(c.Instruments);
    while (Song().InstrumentCount() < c.Instruments) Song().AddInstrument();
    const int index = Song().PatternCount();
    ActionOf("AddPattern").trigger();
    ASSERT_EQ(Song().PatternCount(), index + 1);
    EXPECT_EQ(Pattern(index).TrackCount, c.Tracks);
    for (int t = 0; t < Pattern(index).TrackCount; ++t) {
      EXPECT_EQ(Pattern(index).Tracks[t]->Instrument,
                c.Instruments ? Song().Instruments[t] : nullptr);
    }
    // The new pattern is appended to the sequence as {index, 1}, and it becomes the current
    // pattern and the selected row.
    EXPECT_EQ(Song().Sequence[Song().SequenceLength - 1], (SequenceEntry{index, 1}));
    EXPECT_EQ(Window->CurrentPattern(), index);
    EXPECT_EQ(SelectedRow(), index);
    EXPECT_EQ(static_cast<int>(Rows().size()), index + 1);
  }
}

TEST_F(PatternPanel, AtOneHundredAndOnePatternsAddAndAddCopyChangeNothing) {
  // The new song's pattern plus these 100 make 101, where both add commands change nothing.
  AddNamedPatterns(100);
  Window->SelectPattern(50);
  MarkSaved();
  const auto before = Bytes();
  const std::string caption = Window->windowTitle().toStdString();
  for (const char* command : {"AddPattern", "AddCopiedPattern"}) {
    ActionOf(command).trigger();
    EXPECT_EQ(Bytes(), before) << command;
    EXPECT_EQ(Window->CurrentPattern(), 50) << command;
    EXPECT_FALSE(Window->Logic().Modified()) << command;
  }
  EXPECT_EQ(Rows().size(), 101u);
  EXPECT_EQ(Window->windowTitle().toStdString(), caption);
}

TEST_F(PatternPanel, AddCopyCopiesTheCurrentPatternWithEditingModeOff) {
  Song().AddInstrument();
  Song().AddInstrument();
  AddNamedPatterns(1);
  Window->SelectPattern(0);
  TypeOver(*Editors().NameEdit(), "Intro");
  TypeOver(*Editors().TempoEdit(), "97");
  TypeOver(*Editors().BeatsEdit(), "3\n");
  Editors().BeatTypeCombo()->setCurrentIndex(3);
  // setCurrentIndex does not emit activated, which the editors treat as the user's choice, so the
  // signal is emitted here by hand; index 3 is "8" in the list 1 2 4 8 16.
  emit Editors().BeatTypeCombo()->activated(3);
  TypeOver(*Editors().StepsPerBeatEdit(), "5\n");
  TDrumPattern& intro = Pattern(0);
  ASSERT_EQ(intro.Name, "Intro");
  // Three beats of 5 steps give 15 steps, as the assertion on the next line checks.
  ASSERT_EQ(intro.StepCount(), 15);
  ASSERT_EQ(intro.BeatType, 8);
  intro.AddTrack(1);
  intro.Tracks[0]->Instrument = Song().Instruments[1];
  intro.SetTrackSingleHit(0, 14, 99);
  intro.SetTrackTuplet(1, 3, 4, 3, {10, 20, 30, 40});
  // Editing mode is switched off before the copy, since the copy must work in that mode too.
  ActionOf("EditModeToggle").trigger();
  ASSERT_FALSE(Window->Logic().EditingMode());

  ActionOf("AddCopiedPattern").trigger();
  ASSERT_EQ(Song().PatternCount(), 3);
  // The copy must equal the original's content, with only " (copy)" added to its name.
  TPatternContent expected = TPatternContent::Take(Song(), intro);
  expected.Name = "Intro (copy)";
  EXPECT_TRUE(TPatternContent::Take(Song(), Pattern(2)) == expected);
  EXPECT_EQ(Window->CurrentPattern(), 2);
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(Rows().back(), "Intro (copy) 0:00:05");
  EXPECT_EQ(Song().Sequence[Song().SequenceLength - 1], (SequenceEntry{2, 1}));
  EXPECT_EQ(Editors().NameEdit()->text(), "Intro (copy)");
}

TEST_F(PatternPanel, TempoFollowsEveryKeystrokeWhileStopped) {
  std::vector<int> tempos;
  QSpinBox& tempo = *Editors().TempoEdit();
  tempo.setFocus();
  QTest::keyClick(&tempo, Qt::Key_A, Qt::ControlModifier);
  for (char key : {'1', '5', '0'}) {
    QTest::keyClick(&tempo, key);
    tempos.push_back(Pattern(0).Tempo);
  }
  // The tempo follows each keystroke while the song is stopped: "1", then "15", then "150".
  EXPECT_EQ(tempos, (std::vector<int>{1, 15, 150}));
  QTest::keyClick(&tempo, Qt::Key_Return);
  // At 150, a beat lasts 0.4 s and a step 0.1 s, so the 16 steps take 1.6 s, still shown as
  // 0:00:02.
  EXPECT_EQ(Rows()[0], "New Drum Pattern 0:00:02");  // 16 steps of 100 ms
  EXPECT_EQ(SongName().text(), "New Song");
  // Letters and out-of-range numbers cannot be typed (nor pasted: the same check applies).
  QTest::keyClicks(&tempo, "x");
  QTest::keyClick(&tempo, Qt::Key_A, Qt::ControlModifier);
  // After Ctrl+A, "5" and "0" are accepted, but a "1" would make 501, which is out of range and is
  // refused, so the tempo stays at 50.
  QTest::keyClicks(&tempo, "501");
  EXPECT_EQ(Pattern(0).Tempo, 50);
  QTest::keyClick(&tempo, Qt::Key_Return);

  // The typing of one field up to its commit is one step back.
  ActionOf("Undo").trigger();
  EXPECT_EQ(Pattern(0).Tempo, 150);
  ActionOf("Undo").trigger();
  EXPECT_EQ(Pattern(0).Tempo, 120);
  EXPECT_EQ(tempo.text(), "120");
  EXPECT_FALSE(Window->Logic().Modified());
}

TEST_F(PatternPanel, BeatsAndStepsPerBeatWaitForTheCommitAndKeepTheHitsTheyCan) {
  struct TCase {
    const char* Name;
    QSpinBox* Edit;
    std::function<void(QSpinBox&)> Commit;
  };
  const TCase cases[] = {
      {"beats, Enter", Editors().BeatsEdit(),
       [](QSpinBox& e) { QTest::keyClick(&e, Qt::Key_Return); }},
      {"steps per beat, leaving", Editors().StepsPerBeatEdit(),
       [this](QSpinBox&) { Editors().NameEdit()->setFocus(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The stack is cleared so that a count of 1 after the commit means exactly one step for this
    // case.
    Window->Logic().UndoStack().clear();
    TDrumPattern& pattern = Pattern(0);
    // Each case resets the pattern to 4 by 4, or 16 steps, with a hit at step 10, since the first
    // case leaves 52 steps behind.
    pattern.SetBeats(4);
    pattern.SetStepsPerBeat(4);
    pattern.SetTrackSingleHit(0, 10, 100);
    Window->SelectPattern(0);
    const QColor applied = c.Edit->palette().color(QPalette::Base);
    EXPECT_FALSE(TPatternProperties::ShowsUncommittedText(*c.Edit));
    // The typed 12 is held back: the pattern keeps its 16 steps until the commit.
    TypeOver(*c.Edit, "12");
    EXPECT_EQ(pattern.StepCount(), 16);
    ASSERT_TRUE(pattern.Tracks[0]->Hits[10]);
    // The typed number does not pass for the pattern's until it is committed.
    EXPECT_TRUE(TPatternProperties::ShowsUncommittedText(*c.Edit));
    EXPECT_NE(c.Edit->palette().color(QPalette::Base), applied);
    EXPECT_TRUE(c.Edit->font().italic());
    c.Commit(*c.Edit);
    // Leaving the field works through focus events, so these are processed before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(TPatternProperties::ShowsUncommittedText(*c.Edit));
    EXPECT_EQ(c.Edit->palette().color(QPalette::Base), applied);
    EXPECT_FALSE(c.Edit->font().italic());
    // 12 beats of 4 steps, or 4 beats of 12 steps, both make 48 steps, and step 10 stays inside
    // them, so its hit is kept.
    EXPECT_EQ(pattern.StepCount(), 48);
    EXPECT_TRUE(pattern.Tracks[0]->Hits[10]);
    EXPECT_EQ(Window->Logic().UndoStack().count(), 1);

    // An arrow step commits at once.
    c.Edit->setFocus();
    // The Up arrow turns 12 into 13 and commits it at once: 13 × 4 = 52 steps.
    QTest::keyClick(c.Edit, Qt::Key_Up);
    EXPECT_EQ(pattern.StepCount(), 52);
    QTest::keyClick(c.Edit, Qt::Key_Return);
  }
}

TEST_F(PatternPanel, MetreEditsWhilePlayingAreRefusedAndTempoWaitsForTheCommit) {
  Pattern(0).SetTrackSingleHit(0, 10, 100);
  MarkSaved();
  const auto before = Bytes();
  ActionOf("PlayLooped").trigger();
  // The song is marked saved again after the loop toggle, so the Modified check below sees only
  // the metre edit; the bytes taken before the toggle are still what a single undo must restore.
  MarkSaved();
  ActionOf("PlayPattern").trigger();
  ASSERT_TRUE(Song().Playing);

  // Before the lock has reached the window: the pattern refuses, the editor shows 4 again.
  QSpinBox& beats = *Editors().BeatsEdit();
  TypeOver(beats, "8");
  QTest::keyClick(&beats, Qt::Key_Return);
  // The playback lock has not reached the window yet, so the editor is still enabled, but the
  // pattern refuses the new beats, the editor goes back to 4 and nothing is marked modified.
  EXPECT_EQ(Pattern(0).Beats, 4);
  EXPECT_EQ(beats.text(), "4");
  EXPECT_FALSE(Window->Logic().Modified());

  // Once the lock arrives, beats and steps per beat are disabled; the tempo stays editable but
  // waits for its commit.
  QTRY_VERIFY(Window->Logic().PlaybackLocked());
  EXPECT_FALSE(beats.isEnabled());
  EXPECT_FALSE(Editors().StepsPerBeatEdit()->isEnabled());
  QSpinBox& tempo = *Editors().TempoEdit();
  EXPECT_TRUE(tempo.isEnabled());
  TypeOver(tempo, "90");
  EXPECT_EQ(Pattern(0).Tempo, 120);
  EXPECT_TRUE(TPatternProperties::ShowsUncommittedText(tempo));
  QTest::keyClick(&tempo, Qt::Key_Return);
  EXPECT_EQ(Pattern(0).Tempo, 90);
  EXPECT_FALSE(TPatternProperties::ShowsUncommittedText(tempo));
  EXPECT_TRUE(Song().Playing);

  ActionOf("Stop").trigger();
  QTRY_VERIFY(!Window->Logic().PlaybackLocked());
  EXPECT_TRUE(beats.isEnabled());
  ActionOf("Undo").trigger();
  // The tempo commit is the only step, so one undo brings back the bytes saved before playing.
  EXPECT_EQ(Bytes(), before);
}

// While the song plays a typed tempo waits for its commit; when the song moves on to another
// pattern first, the tempo goes to the pattern it was typed for, as one undoable step.
TEST_F(PatternPanel, ATempoTypedWhenTheSongMovesOnGoesToItsPattern) {
  AddNamedPatterns(1);
  Window->SelectPattern(0);
  MarkSaved();
  ActionOf("PlayLooped").trigger();
  ActionOf("PlayPattern").trigger();
  ASSERT_TRUE(Song().Playing);
  QTRY_VERIFY(Window->Logic().PlaybackLocked());
  const int shown = Window->CurrentPattern();
  // With two patterns, the other one's index is 1 minus the shown one's.
  const int other = 1 - shown;
  // The other pattern gets its own tempo so that the editor showing 100 proves it switched
  // patterns.
  Pattern(other).SetTempo(100);
  QSpinBox& tempo = *Editors().TempoEdit();
  TypeOver(tempo, "90");
  EXPECT_EQ(Pattern(shown).Tempo, 120);

  // What the window does when the sequence moves on.
  Window->SelectPattern(other);
  EXPECT_EQ(tempo.text(), "100");
  // The typed 90 reaches the pattern it was typed for only after a while, so the check waits;
  // Tempo is read with load().
  QTRY_COMPARE(Pattern(shown).Tempo.load(), 90);
  EXPECT_EQ(Pattern(other).Tempo, 100);
  EXPECT_EQ(tempo.text(), "100");
  EXPECT_FALSE(TPatternProperties::ShowsUncommittedText(tempo));
  EXPECT_TRUE(Window->Logic().Modified());

  // Showing another pattern with nothing typed changes nothing.
  const int steps = Window->Logic().UndoStack().count();
  Window->SelectPattern(shown);
  QApplication::processEvents();
  EXPECT_EQ(Window->Logic().UndoStack().count(), steps);
  ActionOf("Stop").trigger();
  QTRY_VERIFY(!Window->Logic().PlaybackLocked());
  ActionOf("Undo").trigger();
  EXPECT_EQ(Pattern(shown).Tempo, 120);
}

TEST_F(PatternPanel, EveryEditUndoesAndRedoesExactly) {
  AddNamedPatterns(2);
  Song().AddInstrument();
  // Pattern 1 gets a tuplet and a single hit, so the byte comparisons also cover hits.
  Pattern(1).SetTrackTuplet(0, 12, 3, 4, {5, 6, 7});
  Pattern(1).SetTrackSingleHit(0, 3, 64);
  Window->SelectPattern(1);
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
  };
  QComboBox& beatType = *Editors().BeatTypeCombo();
  // The cases run in order on the same song, each starting where the last one left it; "delete"
  // removes the pattern that "add copy" made current.
  const TCase cases[] = {
      {"name", [&] { TypeOver(*Editors().NameEdit(), "Verse\n"); }},
      {"tempo", [&] { TypeOver(*Editors().TempoEdit(), "75\n"); }},
      {"beats", [&] { TypeOver(*Editors().BeatsEdit(), "2\n"); }},
      {"beat type",
       [&] {
         beatType.setCurrentIndex(1);
         emit beatType.activated(1);
       }},
      {"steps per beat", [&] { TypeOver(*Editors().StepsPerBeatEdit(), "7\n"); }},
      {"song name", [&] { TypeOver(SongName(), "Tune\n"); }},
      {"add", [&] { ActionOf("AddPattern").trigger(); }},
      {"add copy", [&] { ActionOf("AddCopiedPattern").trigger(); }},
      {"delete", [&] { ActionOf("DeletePattern").trigger(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto before = Bytes();
    const int current = Window->CurrentPattern();
    const std::vector<std::string> rows = Rows();
    const int steps = Window->Logic().UndoStack().count();
    c.Edit();
    const auto after = Bytes();
    const std::vector<std::string> rowsAfter = Rows();
    ASSERT_NE(after, before);
    EXPECT_EQ(Window->Logic().UndoStack().count(), steps + 1);
    // Two rounds of undo and redo check that each step can be replayed and still gives the same
    // bytes and rows.
    for (int round = 0; round < 2; ++round) {
      ActionOf("Undo").trigger();
      EXPECT_EQ(Bytes(), before);
      EXPECT_EQ(Window->CurrentPattern(), current);
      EXPECT_EQ(Rows(), rows);
      // After each undo the editors and the song name must show the restored pattern's values, not
      // stale text.
      EXPECT_EQ(Editors().NameEdit()->text().toStdString(), Pattern(current).Name);
      EXPECT_EQ(Editors().BeatsEdit()->value(), Pattern(current).Beats);
      EXPECT_EQ(SongName().text().toStdString(), Song().Name);
      ActionOf("Redo").trigger();
      EXPECT_EQ(Bytes(), after);
      EXPECT_EQ(Rows(), rowsAfter);
    }
  }
  // Same values again are no edits: no mark, no step.
  MarkSaved();
  const int steps = Window->Logic().UndoStack().count();
  const int shown = beatType.currentIndex();
  // The same beat type chosen again and the same tempo typed again are no edits: no modified mark
  // and no undo step.
  emit beatType.activated(shown);
  TypeOver(*Editors().TempoEdit(), Editors().TempoEdit()->text() + "\n");
  EXPECT_FALSE(Window->Logic().Modified());
  EXPECT_EQ(Window->Logic().UndoStack().count(), steps);
}

TEST_F(PatternPanel, DeleteTakesTheCurrentPatternAndTheSongNameWorksWithoutPatterns) {
  AddNamedPatterns(2);
  Window->SelectPattern(1);
  ActionOf("DeletePattern").trigger();
  // Deleting P1, the current pattern, leaves pattern 0 and P2, and the current pattern becomes 0.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"New Drum Pattern 0:00:02", "P2 0:00:02"}));
  EXPECT_EQ(Window->CurrentPattern(), 0);
  ActionOf("DeletePattern").trigger();
  ActionOf("DeletePattern").trigger();
  ASSERT_EQ(Song().PatternCount(), 0);
  // With no patterns the list still shows one row with empty texts, and no row is selected.
  EXPECT_EQ(Rows(), std::vector<std::string>{" "});
  EXPECT_EQ(SelectedRow(), -1);
  // With no pattern to show, every editor is disabled and empty, and the beat type combo has no
  // current item.
  for (QWidget* editor :
       std::initializer_list<QWidget*>{Editors().NameEdit(), Editors().TempoEdit(),
                                       Editors().BeatsEdit(), Editors().StepsPerBeatEdit()}) {
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(editor->property("text").toString(), "") << editor->objectName().toStdString();
  }
  EXPECT_EQ(Editors().BeatTypeCombo()->currentIndex(), -1);

  // The song name stays editable without any pattern, and the title follows it.
  TypeOver(SongName(), "Empty");
  EXPECT_EQ(Song().Name, "Empty");
  EXPECT_EQ(Window->windowTitle().toStdString(), "Ruxbeat - [Empty *]");

  // A pattern again: the editors show it.
  ActionOf("AddPattern").trigger();
  EXPECT_TRUE(Editors().TempoEdit()->isEnabled());
  EXPECT_EQ(Editors().TempoEdit()->text(), "120");
  EXPECT_EQ(Editors().BeatsEdit()->text(), "4");
  EXPECT_EQ(Editors().StepsPerBeatEdit()->text(), "4");
  EXPECT_EQ(Editors().BeatTypeCombo()->currentText(), "16");
}

}  // namespace
