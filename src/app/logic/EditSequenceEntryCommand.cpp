#include "app/logic/EditSequenceEntryCommand.h"

#include "model/Song.h"

TEditSequenceEntryCommand::TEditSequenceEntryCommand(TMainFormLogic& logic, int index,
                                                     SequenceEntry entry)
    // The grid follows: the entry's pattern may be the one it shows.
    : TSongCommand(logic, "Edit entry", SongSequenceList | PatternGrid),
      Index(index),
      After(entry) {}

void TEditSequenceEntryCommand::Apply(TSong& song) {
  // The timer thread reads the sequence while the song plays; an entry naming no pattern would
  // end song playback and export with an error.
  const bool writes = !song.Playing && Index >= 0 && Index < song.SequenceLength &&
                      After.PatternIndex >= 0 && After.PatternIndex < song.PatternCount() &&
                      After.Repeats >= 1;
  if (!writes || song.Sequence[Index] == After) {
    SetNothingChanged();
    return;
  }
  Before = song.Sequence[Index];
  song.Sequence[Index] = After;
}

void TEditSequenceEntryCommand::Revert(TSong& song) {
  if (song.Playing || Index < 0 || Index >= song.SequenceLength) return;
  song.Sequence[Index] = Before;
}
