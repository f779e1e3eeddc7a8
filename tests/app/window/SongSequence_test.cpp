// The song sequence panel: its rows and playtime, choosing the entry playback resumes from,
// dragging entries by their "Index" cell, the Add/Delete/Edit entry commands with their undo,
// and the list following song playback.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "MainFormFixture.h"
#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditPlaylistEntryForm.h"
#include "app/logic/MainFormLogic.h"
#include "app/panels/SequenceListController.h"
#include "app/panels/SongPanel.h"
#include "app/panels/SongSequenceList.h"
#include "app/panels/SongSequenceModel.h"
#include "model/DrumPattern.h"
#include "model/Song.h"

namespace {

// The sequence as the song holds it: pattern names and repeats, and the resume position.
struct TSequenceState {
  std::vector<SequenceEntry> Entries;
  int Position = 0;
  bool operator==(const TSequenceState&) const = default;
};

class SongSequence : public MainFormFixture {
 protected:
  TSongSequenceList& List() const { return *Window->SongPanel().SongSequenceList(); }
  TSongSequenceModel& Model() const { return List().Model(); }
  TSong& Song() const { return Window->Song(); }

  // A window whose song has patterns "A", "B", "C", "D" and the sequence A, B, C, D, with the
  // repeats 1, 2, 3, 4; no undo history.
  void OpenFourEntries() {
    Open();
    TMainFormLogic& logic = Window->Logic();
    for (int i = 1; i < 4; ++i) ASSERT_EQ(logic.AppendPattern(), i);
    for (int i = 0; i < 4; ++i) {
      Song().Patterns[i]->Name = std::string(1, static_cast<char>('A' + i));
      Song().Sequence[i].Repeats = i + 1;
    }
    logic.SongChangedOutsideUndo();
    Window->SelectPattern(0);
    logic.RefreshAll();
  }

  // The pattern names of the sequence, in order.
  std::string Names() const {
    std::string names;
    for (int i = 0; i < Song().SequenceLength; ++i)
      names += Song().Patterns[Song().Sequence[i].PatternIndex]->Name;
    return names;
  }
  // The list's "Pattern Name" column, as the user sees it.
  std::string ShownNames() const {
    std::string names;
    for (int row = 0; row < Model().rowCount(); ++row)
      names += Model().CellText(row, TSongSequenceModel::NameColumn).toStdString();
    return names;
  }
  TSequenceState State() const {
    TSequenceState state;
    for (int i = 0; i < Song().SequenceLength; ++i) state.Entries.push_back(Song().Sequence[i]);
    state.Position = Song().SequencePosition;
    return state;
  }

  QPoint CellCentre(int row, int column) const {
    return List().visualRect(Model().index(row, column)).center();
  }
  void Click(int row, int column, Qt::MouseButton button = Qt::LeftButton) const {
    QTest::mouseClick(List().viewport(), button, {}, CellCentre(row, column));
  }
  void ClickBelowRows(Qt::MouseButton button) const {
    const QRect last = List().visualRect(Model().index(Model().rowCount() - 1, 0));
    QTest::mouseClick(List().viewport(), button, {}, last.center() + QPoint(0, last.height()));
  }
  QMenu& Popup() const { return *Window->PopupMenu("SongPlaylistPopupMenu"); }
  // Right-clicks `row` (or below the rows when -1) and runs `action` from the popup menu.
  void RunFromPopup(int row, const char* action) {
    if (row < 0) {
      ClickBelowRows(Qt::RightButton);
    } else {
      Click(row, TSongSequenceModel::NameColumn, Qt::RightButton);
    }
    ASSERT_TRUE(Popup().isVisible());
    ASSERT_TRUE(ActionOf(action).isEnabled());
    ActionOf(action).trigger();
    Popup().hide();
  }

  // Drops the mime data of `drag` on the cell (row, column) as the system's drag loop would.
  void DropOn(const QMimeData* data, int row, int column) const {
    const QPointF at = CellCentre(row, column);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(List().viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(List().viewport(), &move);
    if (!move.isAccepted()) return;
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(List().viewport(), &drop);
  }
  // Presses the left button on (row, column) and moves the pointer `distance` pixels right
  // with the button held; a drag that starts is dropped on (targetRow, targetColumn). Whether
  // a drag started.
  bool Drag(int row, int column, int distance, int targetRow, int targetColumn) {
    bool started = false;
    List().SetDragRunner([&](QDrag& drag) {
      started = true;
      DropOn(drag.mimeData(), targetRow, targetColumn);
    });
    const QPoint from = CellCentre(row, column);
    QTest::mousePress(List().viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, from + QPoint(distance, 0),
                     List().viewport()->mapToGlobal(from + QPoint(distance, 0)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(List().viewport(), &move);
    if (!started) QTest::mouseRelease(List().viewport(), Qt::LeftButton, {}, from);
    return started;
  }
};

TEST_F(SongSequence, ANewSongShowsItsOneEntry) {
  Open();
  ASSERT_EQ(Model().rowCount(), 1);
  const std::array<const char*, 5> titles = {"Index", "Pattern Name", "BPM", "Repeats", "Length"};
  const std::array<const char*, 5> cells = {"0", "New Drum Pattern", "120", "1", "0:00:02"};
  // Every column as wide as its texts, the names taking the rest of the list's width.
  const QFontMetrics metrics(List().font());
  int total = 0;
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(Model().headerData(column, Qt::Horizontal).toString(), titles[column]);
    EXPECT_EQ(Model().CellText(0, column), cells[column]) << column;
    EXPECT_GT(List().columnWidth(column), metrics.horizontalAdvance(titles[column])) << column;
    if (column != TSongSequenceModel::NameColumn) {  // a name may be cut short
      EXPECT_GT(List().columnWidth(column), metrics.horizontalAdvance(cells[column])) << column;
    }
    total += List().columnWidth(column);
  }
  EXPECT_EQ(total, List().viewport()->width());
  EXPECT_EQ(Window->SongPanel().PlaytimeLabel()->text(), "0:00:02");
  EXPECT_EQ(List().rowHeight(0), 24);
  EXPECT_EQ(List().SelectedRow(), 0);
  EXPECT_EQ(List().selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(SongSequence, RowsShowEveryEntryAndColumnsOnlyGrow) {
  OpenFourEntries();
  Song().Patterns[1]->SetTempo(60);
  Song().Patterns[2]->Name = "A pattern name far wider than eighty pixels";
  // Widened by the user, by a drag on the titles.
  QTest::mousePress(List().horizontalHeader()->viewport(), Qt::LeftButton);
  List().setColumnWidth(TSongSequenceModel::LengthColumn, 300);
  QTest::mouseRelease(List().horizontalHeader()->viewport(), Qt::LeftButton);
  Window->Logic().RefreshAll();
  const std::vector<std::array<const char*, 5>> rows = {
      {"0", "A", "120", "1", "0:00:02"},
      {"1", "B", "60", "2", "0:00:08"},
      {"2", "A pattern name far wider than eighty pixels", "120", "3", "0:00:06"},
      {"3", "D", "120", "4", "0:00:08"},
  };
  ASSERT_EQ(Model().rowCount(), 4);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(Model().CellText(row, column), rows[row][column]) << row << "," << column;
  }
  EXPECT_EQ(Window->SongPanel().PlaytimeLabel()->text(), "0:00:24");
  const QFontMetrics metrics(List().font());
  EXPECT_GE(List().columnWidth(TSongSequenceModel::NameColumn),
            metrics.horizontalAdvance(QString::fromLatin1(rows[2][1])));
  // The user's wider column stays wide.
  EXPECT_EQ(List().columnWidth(TSongSequenceModel::LengthColumn), 300);
}

TEST_F(SongSequence, ClickAndUpDownChooseTheResumeEntryAndItsPattern) {
  OpenFourEntries();
  Click(2, TSongSequenceModel::NameColumn);
  EXPECT_EQ(Song().SequencePosition, 2);
  EXPECT_EQ(Window->CurrentPattern(), 2);
  EXPECT_EQ(List().SelectedRow(), 2);

  QTest::keyClick(&List(), Qt::Key_Up);
  EXPECT_EQ(Song().SequencePosition, 1);
  EXPECT_EQ(Window->CurrentPattern(), 1);
  QTest::keyClick(&List(), Qt::Key_Down);
  QTest::keyClick(&List(), Qt::Key_Down);
  EXPECT_EQ(Song().SequencePosition, 3);
  EXPECT_EQ(Window->CurrentPattern(), 3);
  EXPECT_EQ(List().SelectedRow(), 3);

  // Pressed on one entry and let go on another: nothing is chosen.
  QTest::mousePress(List().viewport(), Qt::LeftButton, {},
                    CellCentre(0, TSongSequenceModel::NameColumn));
  QTest::mouseRelease(List().viewport(), Qt::LeftButton, {},
                      CellCentre(1, TSongSequenceModel::NameColumn));
  EXPECT_EQ(Song().SequencePosition, 3);
  EXPECT_EQ(Window->CurrentPattern(), 3);
  EXPECT_EQ(Window->Logic().UndoStack().count(), 0);
}

TEST_F(SongSequence, DraggingAnEntryByItsIndexMovesItToTheTarget) {
  OpenFourEntries();
  ASSERT_TRUE(Drag(0, TSongSequenceModel::IndexColumn, 10, 2, TSongSequenceModel::IndexColumn));
  EXPECT_EQ(Names(), "BCAD");
  EXPECT_EQ(ShownNames(), "BCAD");
  EXPECT_EQ(Song().Sequence[2].Repeats, 1);  // A's repeats went with it
  EXPECT_EQ(Song().SequencePosition, 2);
  EXPECT_EQ(List().SelectedRow(), 2);
  EXPECT_EQ(Window->Logic().UndoStack().count(), 1);

  // Upwards too.
  ASSERT_TRUE(Drag(3, TSongSequenceModel::IndexColumn, 10, 0, TSongSequenceModel::IndexColumn));
  EXPECT_EQ(Names(), "DBCA");
  EXPECT_EQ(List().SelectedRow(), 0);
}

TEST_F(SongSequence, OnlyADragStartedFromAnIndexCellMovesAnything) {
  OpenFourEntries();
  struct TCase {
    int Column;
    int Distance;
    int TargetRow;
    int TargetColumn;
    bool Starts;
  };
  const TCase cases[] = {
      {TSongSequenceModel::NameColumn, 20, 2, TSongSequenceModel::IndexColumn, false},
      {TSongSequenceModel::LengthColumn, 20, 2, TSongSequenceModel::IndexColumn, false},
      {TSongSequenceModel::IndexColumn, 3, 2, TSongSequenceModel::IndexColumn, false},
      // Started, but dropped where no entry can land: on another column, or where it began.
      {TSongSequenceModel::IndexColumn, 4, 2, TSongSequenceModel::NameColumn, true},
      {TSongSequenceModel::IndexColumn, 4, 0, TSongSequenceModel::IndexColumn, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Drag(0, c.Column, c.Distance, c.TargetRow, c.TargetColumn), c.Starts)
        << c.Column << " " << c.Distance;
    EXPECT_EQ(Names(), "ABCD");
  }
  EXPECT_EQ(Window->Logic().UndoStack().count(), 0);
}

TEST_F(SongSequence, TheListTakesOnlyItsOwnDrags) {
  OpenFourEntries();
  std::unique_ptr<QMimeData> own(
      Model().mimeData({Model().index(0, TSongSequenceModel::IndexColumn)}));
  ASSERT_NE(own, nullptr);
  // Another list's drag of the same kind, and text.
  TSongSequenceModel other;
  other.Refresh(Song());
  std::unique_ptr<QMimeData> foreign(
      other.mimeData({other.index(0, TSongSequenceModel::IndexColumn)}));
  QMimeData text;
  text.setText("0");
  const QModelIndex target = Model().index(2, TSongSequenceModel::IndexColumn);
  EXPECT_FALSE(Model().canDropMimeData(foreign.get(), Qt::MoveAction, -1, -1, target));
  EXPECT_FALSE(Model().canDropMimeData(&text, Qt::MoveAction, -1, -1, target));
  // Between rows is no place for an entry.
  EXPECT_FALSE(Model().canDropMimeData(own.get(), Qt::MoveAction, 2, 0, QModelIndex()));
  DropOn(foreign.get(), 2, TSongSequenceModel::IndexColumn);
  EXPECT_EQ(Names(), "ABCD");
  // The model's own drop handler asks for the move and leaves its rows to the song.
  EXPECT_TRUE(Model().dropMimeData(own.get(), Qt::MoveAction, -1, -1, target));
  EXPECT_EQ(Names(), "BCAD");
  EXPECT_EQ(ShownNames(), "BCAD");
}

TEST_F(SongSequence, AddEntryGoesBeforeTheRowOrAfterTheLast) {
  OpenFourEntries();
  Window->SelectPattern(3);
  RunFromPopup(1, "PlaylistAddEntry");
  EXPECT_EQ(Names(), "ADBCD");
  EXPECT_EQ(Song().Sequence[1].Repeats, 1);
  RunFromPopup(-1, "PlaylistAddEntry");
  EXPECT_EQ(Names(), "ADBCDD");
  EXPECT_EQ(Window->SequenceList().SequencePopupCell().y(), TSongSequenceList::BelowRows);
  EXPECT_EQ(ShownNames(), "ADBCDD");
  EXPECT_EQ(Window->SongPanel().PlaytimeLabel()->text(), "0:00:24");
}

TEST_F(SongSequence, DeleteEntryResumesFromTheFirstEntry) {
  OpenFourEntries();
  Click(2, TSongSequenceModel::NameColumn);
  ASSERT_EQ(Song().SequencePosition, 2);
  RunFromPopup(3, "PlaylistDeleteEntry");
  EXPECT_EQ(Names(), "ABC");
  EXPECT_EQ(Song().SequencePosition, 0);
  EXPECT_EQ(List().SelectedRow(), 0);
  EXPECT_EQ(ShownNames(), "ABC");
}

// Whatever the mouse does on the list, an entry stays selected: Delete entry afterwards
// deletes that entry.
TEST_F(SongSequence, TheSelectedEntryStaysThroughClicksBesideTheRows) {
  OpenFourEntries();
  Click(2, TSongSequenceModel::NameColumn);
  ASSERT_EQ(List().SelectedRow(), 2);
  const std::vector<std::pair<const char*, std::function<void()>>> clicks = {
      {"left below the rows", [&] { ClickBelowRows(Qt::LeftButton); }},
      {"double below the rows",
       [&] {
         const QRect last = List().visualRect(Model().index(Model().rowCount() - 1, 0));
         QTest::mouseDClick(List().viewport(), Qt::LeftButton, {},
                            last.center() + QPoint(0, last.height()));
       }},
      {"Ctrl on the selected row",
       [&] {
         QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::ControlModifier,
                           CellCentre(2, TSongSequenceModel::NameColumn));
       }},
  };
  for (const auto& [what, click] : clicks) {
    SCOPED_TRACE(what);
    TScriptedDialogRunner runner([](QDialog&) { return false; });
    click();
    EXPECT_EQ(List().SelectedRow(), 2);
    EXPECT_EQ(Song().SequencePosition, 2);
  }
  RunFromPopup(-1, "PlaylistDeleteEntry");
  EXPECT_EQ(Names(), "ABD");
}

TEST_F(SongSequence, EditEntryTakesThePatternChosenByKeysAndTheRepeats) {
  OpenFourEntries();
  int runs = 0;
  TScriptedDialogRunner runner([&](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditPlaylistEntryForm&>(dialog);
    ++runs;
    EXPECT_EQ(form.windowTitle(), "Song sequence entry settings");
    EXPECT_EQ(form.PatternListBox()->count(), 4);
    EXPECT_EQ(form.PatternListBox()->currentRow(), 1);
    EXPECT_EQ(form.RepeatsEdit()->text(), "2");
    QTest::keyClick(form.PatternListBox(), Qt::Key_Down);
    QTest::keyClicks(form.RepeatsEdit(), "12");
    QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    return form.result() == QDialog::Accepted;
  });
  // Double click on the second entry edits it: press, release, double click, release.
  const QPoint at = CellCentre(1, TSongSequenceModel::NameColumn);
  QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(List().viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(Names(), "ACCD");
  EXPECT_EQ(Song().Sequence[1].Repeats, 12);
  EXPECT_EQ(Model().CellText(1, TSongSequenceModel::RepeatsColumn), "12");
  EXPECT_EQ(Window->Logic().UndoStack().count(), 1);
}

TEST_F(SongSequence, CancelledEditChangesNothing) {
  OpenFourEntries();
  TScriptedDialogRunner runner([](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditPlaylistEntryForm&>(dialog);
    QTest::keyClick(form.PatternListBox(), Qt::Key_Down);
    QTest::keyClick(&form, Qt::Key_Escape);
    return form.result() == QDialog::Accepted;
  });
  Click(0, TSongSequenceModel::NameColumn);
  ActionOf("PlaylistEditEntry").trigger();
  EXPECT_EQ(runner.Runs(), 1);
  EXPECT_EQ(Names(), "ABCD");
  EXPECT_EQ(Window->Logic().UndoStack().count(), 0);
}

// Each command, run from the list, undoes to exactly the sequence it left and redoes to the
// sequence it made.
TEST_F(SongSequence, UndoAndRedoRestoreTheSequenceExactly) {
  OpenFourEntries();
  TScriptedDialogRunner runner([](QDialog& dialog) {
    auto& form = dynamic_cast<TRX_EditPlaylistEntryForm&>(dialog);
    form.PatternListBox()->setCurrentRow(3);
    form.RepeatsEdit()->selectAll();
    QTest::keyClicks(form.RepeatsEdit(), "7");
    form.accept();
    return true;
  });
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"add", [&] { RunFromPopup(2, "PlaylistAddEntry"); }},
      {"edit", [&] { RunFromPopup(3, "PlaylistEditEntry"); }},
      {"move", [&] { Drag(0, TSongSequenceModel::IndexColumn, 10, 3, 0); }},
      // After the move playback resumes from entry 3; the delete makes it 0.
      {"delete", [&] { RunFromPopup(1, "PlaylistDeleteEntry"); }},
  };
  std::vector<TSequenceState> states{State()};
  for (const auto& [name, edit] : edits) {
    edit();
    states.push_back(State());
    ASSERT_NE(states.back().Entries, states[states.size() - 2].Entries) << name;
  }
  ASSERT_EQ(Window->Logic().UndoStack().count(), 4);
  for (int i = 3; i >= 0; --i) {
    Window->Logic().UndoEdit();
    EXPECT_EQ(State(), states[i]) << "undo of " << edits[i].first;
    EXPECT_EQ(Model().rowCount(), static_cast<int>(states[i].Entries.size()));
  }
  for (int i = 1; i <= 4; ++i) {
    Window->Logic().RedoEdit();
    EXPECT_EQ(State(), states[i]) << "redo of " << edits[i - 1].first;
  }
  EXPECT_EQ(ShownNames(), Names());
}

// An empty sequence shows one empty row; it is no entry: choosing, editing or deleting it does
// nothing, and only Add entry takes it as a place.
TEST_F(SongSequence, TheEmptySequencesRowIsNoEntry) {
  OpenFourEntries();
  Song().ClearSequence();
  Window->SelectPattern(2);
  Window->Logic().RefreshAll();
  ASSERT_EQ(Model().rowCount(), 1);
  EXPECT_EQ(Model().EntryCount(), 0);
  EXPECT_EQ(ShownNames(), "");
  EXPECT_EQ(Window->SongPanel().PlaytimeLabel()->text(), "0:00:00");

  TScriptedDialogRunner runner([](QDialog&) { return true; });
  Click(0, TSongSequenceModel::NameColumn);
  QTest::keyClick(&List(), Qt::Key_Down);
  EXPECT_EQ(Window->CurrentPattern(), 2);
  RunFromPopup(0, "PlaylistEditEntry");
  RunFromPopup(0, "PlaylistDeleteEntry");
  EXPECT_EQ(runner.Runs(), 0);
  EXPECT_EQ(Window->Logic().UndoStack().count(), 0);
  EXPECT_EQ(Window->CurrentPattern(), 2);

  RunFromPopup(0, "PlaylistAddEntry");
  EXPECT_EQ(Names(), "C");
  EXPECT_EQ(ShownNames(), "C");
}

TEST_F(SongSequence, TheListFollowsSongPlayback) {
  OpenFourEntries();
  // Half a second per pass (16 sixteenths at 480 bpm); one pass each.
  for (int i = 0; i < 4; ++i) {
    Song().Patterns[i]->SetTempo(480);
    Song().Sequence[i].Repeats = 1;
  }
  Window->Logic().RefreshAll();
  Click(1, TSongSequenceModel::NameColumn);
  ASSERT_EQ(Song().SequencePosition, 1);
  // Elsewhere, so that following the first entry shows.
  List().SelectRow(3);
  Window->SelectPattern(3);
  ActionOf("ResumeSong").trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !List().isEnabled(); }, 10000));
  for (int entry = 1; entry < 4; ++entry) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return List().SelectedRow() == entry && Window->CurrentPattern() == entry; }, 10000))
        << "entry " << entry;
  }
  ActionOf("Stop").trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return List().isEnabled(); }, 10000));
}

}  // namespace
