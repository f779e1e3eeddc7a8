/*
 * Makes a finished recording pass one undo step: the first Apply only checks for an empty pass,
 * and redo and undo hand the song to the pass.
 */
#include "app/logic/RecordPassCommand.h"

#include <utility>

TRecordPassCommand::TRecordPassCommand(TMainFormLogic& logic, TRecordPass pass)
    : TSongCommand(logic, "Record from MIDI", PatternGrid), Pass(std::move(pass)) {}

void TRecordPassCommand::Apply(TSong& song) {
  if (!Done) {
    Done = true;
    if (Pass.Empty()) SetNothingChanged();
    return;
  }
  Pass.Reapply(song);
}

void TRecordPassCommand::Revert(TSong& song) {
  Pass.Revert(song);
}
