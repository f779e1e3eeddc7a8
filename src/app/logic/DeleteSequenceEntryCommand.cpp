/*
 * Undoable removal of one sequence entry: Apply saves the entry and the resume position, and
 * Revert reinserts the entry at the same index.
 */
#include "app/logic/DeleteSequenceEntryCommand.h"

#include "model/Song.h"

TDeleteSequenceEntryCommand::TDeleteSequenceEntryCommand(TMainFormLogic& logic, int index)
    : TSongCommand(logic, "Delete entry", SongSequenceList), Index(index) {}

void TDeleteSequenceEntryCommand::Apply(TSong& song) {
  PositionBefore = song.SequencePosition;
  const int length = song.SequenceLength;
  if (Index >= 0 && Index < length) Deleted = song.Sequence[Index];
  song.DeleteSequenceEntry(Index);
  // An unchanged length means the song refused the index, for example -1 or one past the end.
  if (song.SequenceLength == length) SetNothingChanged();
}

void TDeleteSequenceEntryCommand::Revert(TSong& song) {
  song.InsertSequenceEntry(Index, Deleted.PatternIndex, Deleted.Repeats);
  song.SetSequencePosition(PositionBefore);
}
