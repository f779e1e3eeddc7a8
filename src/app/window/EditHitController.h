#pragma once

#include <memory>

class QWidget;
class TGridMouseEditing;
class TMainFormLogic;
class TRX_EditHitForm;

// The Edit hit command of the pattern grid's pop-up menu: shows the hit under the cell the menu
// was opened over in the hit properties dialog and, on OK, writes the edited hit back at the
// tuplet's head as one undoable step.
//
// It acts only on what the menu was opened over: a cell of a track of the pattern still shown.
// The command needs neither editing mode nor an instrument and stays available while the
// pattern plays; the write-back goes through the track, which holds the hits still while the
// step clock reads them.
class TEditHitController {
 public:
  // The dialog is a child of `window`, made here once.
  TEditHitController(TMainFormLogic& logic, const TGridMouseEditing& mouse, QWidget* window);
  ~TEditHitController();
  TEditHitController(const TEditHitController&) = delete;
  TEditHitController& operator=(const TEditHitController&) = delete;

  // True when the dialog ended with OK and the hit changed.
  bool EditHitExecute();

  TRX_EditHitForm& Form() { return *Dialog; }

 private:
  TMainFormLogic& Logic;
  const TGridMouseEditing& Mouse;
  std::unique_ptr<TRX_EditHitForm> Dialog;
};
