#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QStringList>

#include "app/grid/GridCell.h"

class QAction;
class QMenu;
class QWidget;
class TInstrumentListView;
class TMainFormLogic;
class TRX_EditInstrumentForm;
class TRX_SelectInstrumentForm;
class TSampleKeeper;

// The instrument commands of the main window: the instrument list on the song panel with its
// pop-up menu, adding, deleting and editing instruments (in the instrument dialog) and choosing
// a track's instrument (in the select-instrument dialog). Every change goes through the undo
// stack. The two dialogs are made once and reused.
class TInstrumentsController : public QObject {
  Q_OBJECT
 public:
  // `action(name)` gives the window's action of that name; `popupCell` the grid cell of the
  // last right click on the pattern grid.
  TInstrumentsController(QWidget& window, TMainFormLogic& logic, TInstrumentListView& list,
                         QMenu& popupMenu, std::function<QAction*(const char* name)> action,
                         std::function<TGridCell()> popupCell);
  ~TInstrumentsController() override;

  // Rebuilds the list from the song.
  void RefreshInstrumentList();

  // The commands; each does nothing when the song refuses or playback runs.
  void AddInstrument();
  void DeleteInstrument();
  void EditInstrument();
  // For the track of the grid's pop-up cell, with the dialog's bottom-left corner at `pointer`.
  void SelectInstrument(QPoint pointer);
  // A new instrument named after the first file, one sample slot per file (at most ten); files
  // that do not load are reported and left out. False when none loaded or the song refused.
  bool AddInstrumentFromFiles(const QStringList& files);

  TRX_EditInstrumentForm& EditForm() const { return *EditDialog; }
  TRX_SelectInstrumentForm& SelectForm() const { return *SelectDialog; }
  TSampleKeeper& Keeper() const { return *Samples; }

 private:
  // The selected instrument, or -1.
  int SelectedInstrument() const;
  bool Enabled(const char* name) const;

  TMainFormLogic& Logic;
  TInstrumentListView& List;
  QMenu& PopupMenu;
  std::function<QAction*(const char*)> ActionOf;
  std::function<TGridCell()> PopupCell;
  // Before the dialogs: the edit dialog hands its last samples over when it goes.
  std::unique_ptr<TSampleKeeper> Samples;
  std::unique_ptr<TRX_EditInstrumentForm> EditDialog;
  std::unique_ptr<TRX_SelectInstrumentForm> SelectDialog;
};
