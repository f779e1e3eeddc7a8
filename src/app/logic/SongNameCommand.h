#pragma once

#include <string>

#include "app/logic/SongCommand.h"

// A new name for the song. Edits within one editing session of the name field merge into one
// step of the undo history (session 0 never merges); the same name again is no change.
class TSongNameCommand : public TSongCommand {
 public:
  TSongNameCommand(TMainFormLogic& logic, std::string name, int session = 0);

  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int Session;
  bool Done = false;
  std::string Old;
  std::string New;
};
