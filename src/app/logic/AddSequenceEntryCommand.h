#pragma once

#include "app/logic/SongCommand.h"
#include "model/SequenceEntry.h"

// "Add entry": `entry` goes in at `index` (0..SequenceLength; the length appends). Undo takes it
// out again and puts back the entry playback resumed from.
class TAddSequenceEntryCommand : public TSongCommand {
 public:
  TAddSequenceEntryCommand(TMainFormLogic& logic, int index, SequenceEntry entry);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int Index;
  SequenceEntry Entry;
  int PositionBefore = 0;
};
