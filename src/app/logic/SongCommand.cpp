/*
 * Routes the undo stack's redo and undo to the derived Apply and Revert on the logic's song, then
 * redraws the views the command names.
 */
#include "app/logic/SongCommand.h"

#include "app/logic/MainFormLogic.h"

TSongCommand::TSongCommand(TMainFormLogic& logic, const QString& text, unsigned views)
    : QUndoCommand(text), Logic(logic), Views(views) {}

void TSongCommand::redo() {
  Apply(Logic.Song());
  if (!isObsolete()) Logic.RefreshViews(Views);
}

void TSongCommand::undo() {
  Revert(Logic.Song());
  Logic.RefreshViews(Views);
}

void TSongCommand::SetIrreversible() {
  Logic.CommandWasIrreversible();
}
