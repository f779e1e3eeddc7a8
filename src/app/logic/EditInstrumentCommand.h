#pragma once

#include <memory>

#include "app/logic/SongCommand.h"

class TDrumInstrument;

// Gives one instrument of the song everything of `edited` (name, colour, volume, note, picking
// and all ten slots, sharing the loaded samples). The instrument object stays the same, so the
// tracks playing it keep it. Undo gives it back what it had, the same samples included.
class TEditInstrumentCommand : public TSongCommand {
 public:
  TEditInstrumentCommand(TMainFormLogic& logic, int index, const TDrumInstrument& edited);
  ~TEditInstrumentCommand() override;

  // Every field and slot alike (slots naming the same file and the same loaded sample).
  static bool SameInstrument(const TDrumInstrument& a, const TDrumInstrument& b);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int Index;
  bool Done = false;
  std::unique_ptr<TDrumInstrument> Before;
  std::unique_ptr<TDrumInstrument> After;
};
