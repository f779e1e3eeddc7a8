/*
 * Inserts a sequence entry as an undo step and, on undo, deletes it again at the same index.
 */
#include "app/logic/AddSequenceEntryCommand.h"

#include "model/Song.h"

TAddSequenceEntryCommand::TAddSequenceEntryCommand(TMainFormLogic& logic, int index,
                                                   SequenceEntry entry)
    : TSongCommand(logic, "Add entry", SongSequenceList), Index(index), Entry(entry) {}

void TAddSequenceEntryCommand::Apply(TSong& song) {
  // Recorded on every Apply, so each undo restores the position from just before its own redo.
  PositionBefore = song.SequencePosition;
  const int length = song.SequenceLength;
  song.InsertSequenceEntry(Index, Entry.PatternIndex, Entry.Repeats);
  if (song.SequenceLength == length) SetNothingChanged();
}

void TAddSequenceEntryCommand::Revert(TSong& song) {
  song.DeleteSequenceEntry(Index);
  song.SetSequencePosition(PositionBefore);
}
