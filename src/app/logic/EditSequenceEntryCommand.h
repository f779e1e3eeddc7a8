#pragma once

#include "app/logic/SongCommand.h"
#include "model/SequenceEntry.h"

// "Edit entry": the entry at `index` plays `entry` instead. Refused while the song plays and for
// a pattern index naming no pattern. Undo writes the old entry back.
class TEditSequenceEntryCommand : public TSongCommand {
 public:
  TEditSequenceEntryCommand(TMainFormLogic& logic, int index, SequenceEntry entry);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int Index;
  SequenceEntry After;
  SequenceEntry Before;
};
