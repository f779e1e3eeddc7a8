#pragma once

#include <memory>

#include "app/logic/SongCommand.h"

class TDrumInstrument;

// Appends an instrument to the song: a new default one, or a copy of `prototype` (sharing its
// loaded samples). Undo removes it again; redo appends it anew. Nothing happens when the song
// refuses (101 instruments, playing).
class TAddInstrumentCommand : public TSongCommand {
 public:
  explicit TAddInstrumentCommand(TMainFormLogic& logic,
                                 std::unique_ptr<TDrumInstrument> prototype = nullptr);
  ~TAddInstrumentCommand() override;

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  std::unique_ptr<TDrumInstrument> Prototype;
  int Index = -1;  // where the last Apply put it
  bool Done = false;
};
