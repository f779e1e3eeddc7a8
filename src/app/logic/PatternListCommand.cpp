/*
 * Adds, copies or deletes a pattern as one undo step. The first Apply makes the change through the
 * main-form logic and the song. It also records the pattern's content, the sequence and the
 * current pattern before and after. Redo and undo then insert or remove the pattern at Index from
 * that record instead of repeating the change. Each also rebuilds the recorded sequence and sets
 * the recorded current pattern.
 */
#include "app/logic/PatternListCommand.h"

#include "app/logic/MainFormLogic.h"
#include "model/Song.h"

namespace {

QString CommandText(TPatternListCommand::TKind kind) {
  switch (kind) {
    case TPatternListCommand::TKind::Add:
      return "Add pattern";
    case TPatternListCommand::TKind::AddCopy:
      return "Add copy of current pattern";
    default:
      return "Delete pattern";
  }
}

}  // namespace

TPatternListCommand::TPatternListCommand(TMainFormLogic& logic, TKind kind, int pattern)
    : TSongCommand(logic, CommandText(kind), PatternList | PatternGrid | SongSequenceList),
      Kind(kind),
      Source(pattern) {}

TPatternListCommand::TSequence TPatternListCommand::TakeSequence(const TSong& song) {
  TSequence sequence;
  // Only the first SequenceLength entries are in use and kept.
  sequence.Entries.assign(song.Sequence.begin(), song.Sequence.begin() + song.SequenceLength);
  sequence.Position = song.SequencePosition;
  return sequence;
}

void TPatternListCommand::PutSequence(TSong& song, const TSequence& sequence) {
  // The whole sequence is rebuilt from the record, so entries and position match the recorded
  // state whatever the insertion or removal did to it.
  song.ClearSequence();
  for (const SequenceEntry& entry : sequence.Entries) {
    song.InsertSequenceEntry(song.SequenceLength, entry.PatternIndex, entry.Repeats);
  }
  song.SetSequencePosition(sequence.Position);
}

bool TPatternListCommand::First(TSong& song) {
  SequenceBefore = TakeSequence(song);
  CurrentBefore = Logic.CurrentPattern();
  switch (Kind) {
    case TKind::Add:
      Index = Logic.AppendPattern();
      // A negative index means AppendPattern refused; the command then records no change.
      if (Index < 0) return false;
      break;
    case TKind::AddCopy: {
      if (Source < 0 || Source >= song.PatternCount()) return false;
      TPatternContent copy = TPatternContent::Take(song, *song.Patterns[Source]);
      // The copy is renamed before it is written in, so the Content recorded below holds the new
      // name.
      copy.Name += " (copy)";
      Index = Logic.AppendPattern();
      if (Index < 0) return false;
      copy.PutInto(song, *song.Patterns[Index]);
      break;
    }
    case TKind::Delete:
      if (Source < 0 || Source >= song.PatternCount()) return false;
      Index = Source;
      Content = TPatternContent::Take(song, *song.Patterns[Index]);
      if (!song.DeletePattern(Index)) return false;
      // After a delete the first pattern becomes current.
      Logic.SetCurrentPattern(0);
      break;
  }
  // Content is taken from the new pattern as it now stands, so redo re-creates it exactly; for
  // Delete it was taken before the pattern went.
  if (Kind != TKind::Delete) Content = TPatternContent::Take(song, *song.Patterns[Index]);
  SequenceAfter = TakeSequence(song);
  CurrentAfter = Logic.CurrentPattern();
  return true;
}

void TPatternListCommand::Insert(TSong& song) {
  // If InsertPattern refuses, no content is written.
  if (!song.InsertPattern(Index)) return;
  Content.PutInto(song, *song.Patterns[Index]);
}

void TPatternListCommand::Remove(TSong& song) {
  song.DeletePattern(Index);
}

void TPatternListCommand::Apply(TSong& song) {
  // Done separates the first run, which makes the change, from redo, which replays the record.
  if (!Done) {
    Done = true;
    if (!First(song)) SetNothingChanged();
    return;
  }
  if (Kind == TKind::Delete) {
    Remove(song);
  } else {
    Insert(song);
  }
  PutSequence(song, SequenceAfter);
  Logic.SetCurrentPattern(CurrentAfter);
}

void TPatternListCommand::Revert(TSong& song) {
  if (Kind == TKind::Delete) {
    Insert(song);
  } else {
    Remove(song);
  }
  PutSequence(song, SequenceBefore);
  Logic.SetCurrentPattern(CurrentBefore);
}
