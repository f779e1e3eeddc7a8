#pragma once

#include "app/logic/SongCommand.h"
#include "model/RecordPass.h"

// A finished recording pass as one step of the undo history. The pass placed its notes while
// the pattern played, so the first run changes nothing more; undo takes every note of the pass
// back (and the tracks it added), redo puts them back.
class TRecordPassCommand : public TSongCommand {
 public:
  TRecordPassCommand(TMainFormLogic& logic, TRecordPass pass);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  TRecordPass Pass;
  bool Done = false;
};
