#pragma once

#include "app/logic/SongCommand.h"

// A dragged entry: the entry at `fromIndex` ends at `toIndex`, which playback then resumes
// from. Undo moves it back and puts the resume position where it was.
class TMoveSequenceEntryCommand : public TSongCommand {
 public:
  TMoveSequenceEntryCommand(TMainFormLogic& logic, int fromIndex, int toIndex);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int FromIndex;
  int ToIndex;
  int PositionBefore = 0;
};
