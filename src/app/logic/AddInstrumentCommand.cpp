/*
 * Appends an instrument as an undo step, recording where Apply put it so that Revert deletes that
 * index.
 */
#include "app/logic/AddInstrumentCommand.h"

#include "audio/DrumInstrument.h"
#include "model/Song.h"

TAddInstrumentCommand::TAddInstrumentCommand(TMainFormLogic& logic,
                                             std::unique_ptr<TDrumInstrument> prototype)
    : TSongCommand(logic, "Add instrument", InstrumentList), Prototype(std::move(prototype)) {}

TAddInstrumentCommand::~TAddInstrumentCommand() = default;

void TAddInstrumentCommand::Apply(TSong& song) {
  const bool first = !Done;
  Done = true;
  const int before = song.InstrumentCount();
  song.AddInstrument();
  // A refusal shows only as an unchanged count; Index -1 then makes Revert do nothing.
  if (song.InstrumentCount() == before) {
    if (first) SetNothingChanged();
    Index = -1;
    return;
  }
  Index = song.InstrumentCount() - 1;
  // The prototype stays owned by the command, so every redo copies it again.
  if (Prototype) song.Instruments[Index]->Assign(*Prototype);
}

void TAddInstrumentCommand::Revert(TSong& song) {
  if (Index >= 0 && Index < song.InstrumentCount()) song.DeleteInstrument(Index);
}
