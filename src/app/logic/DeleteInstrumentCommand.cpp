/*
 * Undoable deletion of one instrument. Apply copies the instrument, records which pattern tracks
 * played it and deletes it through the song. Revert inserts a fresh copy at the same index and
 * points the recorded tracks at it. Done tells the first Apply, at push, from a redo.
 */
#include "app/logic/DeleteInstrumentCommand.h"

#include "audio/DrumInstrument.h"
#include "model/DrumPattern.h"
#include "model/Song.h"

TDeleteInstrumentCommand::TDeleteInstrumentCommand(TMainFormLogic& logic, int index)
    : TSongCommand(logic, "Delete instrument", InstrumentList | PatternGrid), Index(index) {}

TDeleteInstrumentCommand::~TDeleteInstrumentCommand() = default;

void TDeleteInstrumentCommand::Apply(TSong& song) {
  // Only the first Apply marks the command as changing nothing; a refused redo just returns.
  const bool first = !Done;
  Done = true;
  if (song.Playing || Index < 0 || Index >= song.InstrumentCount()) {
    if (first) SetNothingChanged();
    return;
  }
  const TDrumInstrument* instrument = song.Instruments[Index];
  // The copy is made before the delete; afterwards instrument serves only as an address.
  auto removed = std::make_unique<TDrumInstrument>();
  removed->Assign(*instrument);
  std::vector<std::pair<int, int>> users;
  for (int p = 0; p < song.PatternCount(); ++p) {
    const TDrumPattern& pattern = *song.Patterns[p];
    for (int t = 0; t < pattern.TrackCount; ++t) {
      if (pattern.Tracks[t]->Instrument == instrument) users.emplace_back(p, t);
    }
  }
  if (!song.DeleteInstrument(Index)) {
    if (first) SetNothingChanged();
    return;
  }
  // These are set only after a successful delete; when the first Apply fails, Removed stays null
  // and Revert returns at once.
  Removed = std::move(removed);
  Users = std::move(users);
}

void TDeleteInstrumentCommand::Revert(TSong& song) {
  if (!Removed) return;
  auto restored = std::make_unique<TDrumInstrument>();
  restored->Assign(*Removed);
  TDrumInstrument* instrument = restored.get();
  if (!song.InsertInstrument(Index, std::move(restored))) return;
  // Pattern or track indexes past the current counts are skipped, not written.
  for (const auto& [p, t] : Users) {
    if (p < song.PatternCount() && t < song.Patterns[p]->TrackCount)
      song.Patterns[p]->Tracks[t]->Instrument = instrument;
  }
}
