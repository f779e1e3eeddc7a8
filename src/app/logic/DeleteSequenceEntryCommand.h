#pragma once

#include "app/logic/SongCommand.h"
#include "model/SequenceEntry.h"

// "Delete entry": the entry at `index` goes and playback resumes from the first entry. Undo
// puts the entry back in its place and the resume position where it was.
class TDeleteSequenceEntryCommand : public TSongCommand {
 public:
  TDeleteSequenceEntryCommand(TMainFormLogic& logic, int index);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int Index;
  SequenceEntry Deleted;
  int PositionBefore = 0;
};
