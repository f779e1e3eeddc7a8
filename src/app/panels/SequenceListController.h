#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <climits>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class TMainFormLogic;
class TRX_EditPlaylistEntryForm;
class TSongSequenceList;

// The song sequence panel's behaviour: fills the list and the playtime label, lets the user
// choose the entry playback resumes from (click, Up/Down), reorder entries by dragging their
// "Index" cell, and runs "Add entry", "Delete entry" and "Edit entry" as undoable commands.
//
// What it needs of the window comes as functions, so the window keeps the panels and the
// actions and this class keeps the rules.
class TSequenceListController : public QObject {
  Q_OBJECT

 public:
  struct TWindow {
    std::function<void(int patternIndex)> SelectPattern;
    std::function<void()> RefreshPatternList;
    // The window's whole sequence-position handler (it selects the row through
    // SelectPositionRow and makes the grid follow playback).
    std::function<void()> SequencePositionChanged;
    // An action of the window by name, or null.
    std::function<QAction*(const char* name)> Action;
    QMenu* PopupMenu = nullptr;  // "SongPlaylistPopupMenu"
  };

  // A cell the mouse has not been on yet.
  static constexpr QPoint NoCell{INT_MAX, INT_MAX};

  // `dialogParent` owns the entry dialog and centres it.
  TSequenceListController(TMainFormLogic& logic, TSongSequenceList& list, QLabel& playtime,
                          QWidget* dialogParent, TWindow window);
  ~TSequenceListController() override;

  // Rebuilds the rows, widens the columns that need it, shows the total playtime, then runs
  // the window's sequence-position handler.
  void Refresh();
  // Selects the row of the entry at the song's SequencePosition (when the song has patterns).
  void SelectPositionRow();

  void PlaylistAddEntry();
  void PlaylistDeleteEntry();
  void PlaylistEditEntry();

  TRX_EditPlaylistEntryForm& EntryForm() const;
  // (column, row) of the list, rows counted from the first entry; row -1 is below the rows.
  QPoint SequenceListDownCell() const { return DownCell; }
  QPoint SequencePopupCell() const { return PopupCell; }
  QPoint SequenceDragOrigin() const { return DragOrigin; }

 private:
  bool HasPatterns() const;
  // The entry of the selected row, or -1 when no entry row is selected.
  int SelectedEntry() const;
  // The selected entry becomes the resume position and its pattern the current one.
  void ChooseSelectedEntry();
  void CellPressed(QPoint cell, Qt::MouseButton button);
  void CellReleased(QPoint cell, Qt::MouseButton button, QPoint globalPosition);
  void UpDownReleased();
  void MoveRequested(int fromIndex, int toIndex);
  // Runs the window's action `name` when it is enabled, as the user would.
  void Trigger(const char* name) const;

  TMainFormLogic& Logic;
  TSongSequenceList& List;
  QLabel& Playtime;
  TWindow Window;
  // Owned here; the window that centres it may go first.
  QPointer<TRX_EditPlaylistEntryForm> EntryDialog;

  QPoint DownCell = NoCell;
  QPoint PopupCell = NoCell;
  QPoint DragOrigin{0, 0};
};
