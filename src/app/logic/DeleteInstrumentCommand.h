#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/logic/SongCommand.h"

class TDrumInstrument;

// Deletes one instrument of the song; the tracks playing it lose it and keep their hits. The
// command keeps the instrument with its loaded samples, so undo puts back the very same
// samples (nothing is loaded again) and gives the tracks their instrument back.
class TDeleteInstrumentCommand : public TSongCommand {
 public:
  TDeleteInstrumentCommand(TMainFormLogic& logic, int index);
  ~TDeleteInstrumentCommand() override;

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int Index;
  bool Done = false;
  std::unique_ptr<TDrumInstrument> Removed;  // a copy sharing the samples
  std::vector<std::pair<int, int>> Users;    // (pattern, track) that played it
};
