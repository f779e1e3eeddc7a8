/*
 * Carries out and undoes one sequence-entry move for the undo stack, keeping the sequence position
 * from before the move so that undo can put it back.
 */
#include "app/logic/MoveSequenceEntryCommand.h"

#include "model/Song.h"

TMoveSequenceEntryCommand::TMoveSequenceEntryCommand(TMainFormLogic& logic, int fromIndex,
                                                     int toIndex)
    : TSongCommand(logic, "Move entry", SongSequenceList), FromIndex(fromIndex), ToIndex(toIndex) {}

void TMoveSequenceEntryCommand::Apply(TSong& song) {
  PositionBefore = song.SequencePosition;
  // A move while playing, onto its own index or outside the sequence changes nothing, so it is
  // reported through SetNothingChanged instead.
  const bool moves = !song.Playing && FromIndex != ToIndex && FromIndex >= 0 &&
                     FromIndex < song.SequenceLength && ToIndex >= 0 &&
                     ToIndex < song.SequenceLength;
  if (!moves) {
    SetNothingChanged();
    return;
  }
  song.MoveSequenceEntry(FromIndex, ToIndex);
}

void TMoveSequenceEntryCommand::Revert(TSong& song) {
  // Swapping the indices carries the entry back, for example from 5 to 2 after a move from 2 to 5.
  song.MoveSequenceEntry(ToIndex, FromIndex);
  song.SetSequencePosition(PositionBefore);
}
