/*
 * Undoable edit of one instrument, done through Assign so the object itself stays. After holds the
 * edit from construction; the first Apply fills Before and Revert assigns it back. SameInstrument
 * lets an edit that changes nothing push no change.
 */
#include "app/logic/EditInstrumentCommand.h"

#include "audio/DrumInstrument.h"
#include "model/Song.h"

TEditInstrumentCommand::TEditInstrumentCommand(TMainFormLogic& logic, int index,
                                               const TDrumInstrument& edited)
    : TSongCommand(logic, "Edit instrument", InstrumentList | PatternGrid),
      Index(index),
      Before(std::make_unique<TDrumInstrument>()),
      After(std::make_unique<TDrumInstrument>()) {
  After->Assign(edited);
}

TEditInstrumentCommand::~TEditInstrumentCommand() = default;

bool TEditInstrumentCommand::SameInstrument(const TDrumInstrument& a, const TDrumInstrument& b) {
  if (a.Name != b.Name || a.Color != b.Color || a.Volume != b.Volume || a.MIDINote != b.MIDINote ||
      a.PickRandom != b.PickRandom)
    return false;
  for (int i = 0; i < SampleSlotCount; ++i) {
    const TSample& x = a.Samples[static_cast<std::size_t>(i)];
    const TSample& y = b.Samples[static_cast<std::size_t>(i)];
    // Both the slot's file name and its loaded Sample must match for the slots to count as alike.
    if (x.FileName != y.FileName || x.Sample != y.Sample) return false;
  }
  return true;
}

void TEditInstrumentCommand::Apply(TSong& song) {
  const bool first = !Done;
  Done = true;
  // The playing check applies only to the first Apply; a redo writes even while the song plays.
  if (Index < 0 || Index >= song.InstrumentCount() || (first && song.Playing)) {
    if (first) SetNothingChanged();
    return;
  }
  TDrumInstrument& instrument = *song.Instruments[Index];
  // Before is captured once, so a redo reuses it rather than reading the instrument again.
  if (first) {
    Before->Assign(instrument);
    if (SameInstrument(*Before, *After)) {
      SetNothingChanged();
      return;
    }
  }
  instrument.Assign(*After);
}

void TEditInstrumentCommand::Revert(TSong& song) {
  if (Index < 0 || Index >= song.InstrumentCount()) return;
  song.Instruments[Index]->Assign(*Before);
}
