/*
 * Links the song sequence list to the song and the undo history. Presses and releases from the
 * list arrive as cells, and a press and release on the same cell count as a click. A left click or
 * an Up/Down release chooses the entry playback resumes from. A right click remembers the cell and
 * opens the popup menu. Add, delete, edit and drag-moves are pushed as commands on the logic.
 * Every handler does nothing while the song has no patterns. Refresh rebuilds the list and then
 * hands over to the window's sequence-position handler.
 */
#include "app/panels/SequenceListController.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditPlaylistEntryForm.h"
#include "app/logic/AddSequenceEntryCommand.h"
#include "app/logic/DeleteSequenceEntryCommand.h"
#include "app/logic/EditSequenceEntryCommand.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/MoveSequenceEntryCommand.h"
#include "app/panels/SongSequenceList.h"
#include "app/panels/SongSequenceModel.h"
#include "model/RuxbeatGlobal.h"
#include "model/Song.h"

TSequenceListController::TSequenceListController(TMainFormLogic& logic, TSongSequenceList& list,
                                                 QLabel& playtime, QWidget* dialogParent,
                                                 TWindow window)
    : Logic(logic),
      List(list),
      Playtime(playtime),
      Window(std::move(window)),
      EntryDialog(new TRX_EditPlaylistEntryForm(dialogParent)) {
  connect(&List, &TSongSequenceList::CellPressed, this, &TSequenceListController::CellPressed);
  connect(&List, &TSongSequenceList::CellReleased, this, &TSequenceListController::CellReleased);
  connect(&List, &TSongSequenceList::UpDownReleased, this,
          &TSequenceListController::UpDownReleased);
  // The double-click goes through Trigger, so it does nothing while the edit action is disabled.
  connect(&List, &QAbstractItemView::doubleClicked, this, [this] { Trigger("PlaylistEditEntry"); });
  connect(&List.Model(), &TSongSequenceModel::MoveRequested, this,
          &TSequenceListController::MoveRequested);
  auto on = [this](const char* name, void (TSequenceListController::*command)()) {
    // Action names the window does not provide stay unconnected.
    if (QAction* action = Window.Action(name))
      connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
  };
  on("PlaylistAddEntry", &TSequenceListController::PlaylistAddEntry);
  on("PlaylistDeleteEntry", &TSequenceListController::PlaylistDeleteEntry);
  on("PlaylistEditEntry", &TSequenceListController::PlaylistEditEntry);
}

TSequenceListController::~TSequenceListController() {
  // If the parent has already destroyed the dialog, the QPointer is null and deleting null does
  // nothing.
  delete EntryDialog.data();
}

TRX_EditPlaylistEntryForm& TSequenceListController::EntryForm() const {
  return *EntryDialog;
}

bool TSequenceListController::HasPatterns() const {
  return Logic.Song().PatternCount() > 0;
}

void TSequenceListController::Refresh() {
  const TSong& song = Logic.Song();
  // The columns are fitted after the rows are rebuilt, and the position handler runs last. It
  // selects the row through SelectPositionRow, which needs the new rows to exist.
  List.Model().Refresh(song);
  List.AutoSizeColumns();
  Playtime.setText(QString::fromStdString(FormatPlaytime(song.TotalPlaytime())));
  Window.SequencePositionChanged();
}

void TSequenceListController::SelectPositionRow() {
  if (HasPatterns()) List.SelectRow(Logic.Song().SequencePosition);
}

int TSequenceListController::SelectedEntry() const {
  const int row = List.SelectedRow();
  return List.Model().IsEntryRow(row) ? row : -1;
}

void TSequenceListController::ChooseSelectedEntry() {
  TSong& song = Logic.Song();
  // The empty sequence's placeholder row is no entry: nothing to resume from, no pattern.
  const int entry = SelectedEntry();
  if (entry < 0 || entry >= song.SequenceLength) return;
  // SetSequencePosition may not keep the value exactly as given, so the position is read back and
  // range-checked before it indexes Sequence.
  song.SetSequencePosition(entry);
  Window.SequencePositionChanged();
  const int position = song.SequencePosition;
  if (position < 0 || position >= song.SequenceLength) return;
  const int pattern = song.Sequence[position].PatternIndex;
  // The pattern index is checked against the pattern count before it is handed to the window.
  if (pattern >= 0 && pattern < song.PatternCount()) Window.SelectPattern(pattern);
}

void TSequenceListController::CellPressed(QPoint cell, Qt::MouseButton button) {
  if (!HasPatterns()) return;
  // The press cell is kept so that the release handler can tell a click (same cell) from a press
  // that ended elsewhere.
  DownCell = cell;
  const bool entryRow = List.Model().IsEntryRow(cell.y());
  if (button == Qt::LeftButton && entryRow && cell.x() == TSongSequenceModel::IndexColumn) {
    DragOrigin = cell;
    List.ArmDrag(cell.y());
  } else if (button == Qt::RightButton && cell.y() != TSongSequenceList::BelowRows) {
    // Selecting the row on a right press means the popup menu's commands act on the row under the
    // pointer. Below the rows, the selection is left as it is.
    List.SelectRow(cell.y());
  }
}

void TSequenceListController::CellReleased(QPoint cell, Qt::MouseButton button,
                                           QPoint globalPosition) {
  if (!HasPatterns() || cell != DownCell) return;
  if (button == Qt::LeftButton) {
    ChooseSelectedEntry();
  } else if (button == Qt::RightButton) {
    // PlaylistAddEntry reads this cell to decide between inserting before the selected row and
    // appending.
    PopupCell = cell;
    if (Window.PopupMenu != nullptr) Window.PopupMenu->popup(globalPosition);
  }
}

void TSequenceListController::UpDownReleased() {
  if (!HasPatterns() || SelectedEntry() < 0) return;
  ChooseSelectedEntry();
  // The pattern list is refreshed before Refresh so that it shows the pattern chosen just above.
  if (Window.RefreshPatternList) Window.RefreshPatternList();
  Refresh();
}

void TSequenceListController::MoveRequested(int fromIndex, int toIndex) {
  // Drops onto a disabled list are ignored.
  if (!HasPatterns() || !List.isEnabled()) return;
  Logic.Push(new TMoveSequenceEntryCommand(Logic, fromIndex, toIndex));
}

void TSequenceListController::Trigger(const char* name) const {
  QAction* action = Window.Action(name);
  if (action != nullptr && action->isEnabled()) action->trigger();
}

void TSequenceListController::PlaylistAddEntry() {
  TSong& song = Logic.Song();
  if (!HasPatterns()) return;
  int index = song.SequenceLength;
  // Opened on a row, the entry goes before the selected one; below the rows, it is appended.
  if (PopupCell.y() != TSongSequenceList::BelowRows) {
    const int selected = List.SelectedRow();
    // With 3 entries and row 1 selected, the entry goes in at index 1. With nothing selected, or
    // with the placeholder row selected, index stays 3 and the entry is appended. While PopupCell
    // is still NoCell, the selected row is used.
    if (selected >= 0 && selected < song.SequenceLength) index = selected;
  }
  // The new entry plays the current pattern once.
  Logic.Push(new TAddSequenceEntryCommand(Logic, index, {Logic.CurrentPattern(), 1}));
}

void TSequenceListController::PlaylistDeleteEntry() {
  if (!HasPatterns()) return;
  const int entry = SelectedEntry();
  if (entry < 0) return;
  Logic.Push(new TDeleteSequenceEntryCommand(Logic, entry));
}

void TSequenceListController::PlaylistEditEntry() {
  TSong& song = Logic.Song();
  if (!HasPatterns()) return;
  const int entry = SelectedEntry();
  if (entry < 0 || entry >= song.SequenceLength) return;
  QStringList names;
  // The names are listed in pattern order, so the dialog's pattern index maps straight back to
  // song.Patterns.
  for (int i = 0; i < song.PatternCount(); ++i)
    names.append(QString::fromStdString(song.Patterns[i]->Name));
  EntryDialog->PatternNames = names;
  EntryDialog->EntryPatternIndex = song.Sequence[entry].PatternIndex;
  EntryDialog->EntryRepeats = song.Sequence[entry].Repeats;
  // A cancelled dialog pushes nothing, so nothing reaches the undo history.
  if (!TDialogRunner::Current().Run(*EntryDialog)) return;
  Logic.Push(new TEditSequenceEntryCommand(
      Logic, entry, {EntryDialog->EntryPatternIndex, EntryDialog->EntryRepeats}));
}
