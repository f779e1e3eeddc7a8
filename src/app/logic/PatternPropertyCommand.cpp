/*
 * Changes one pattern property as an undo step. The first Apply reads the old value and writes the
 * new one through the pattern's setter. It then reads back what the pattern accepted, and later
 * runs write the recorded values. Beats and steps per beat can drop hits, so for those the hits,
 * and the play position before the change, are also recorded. mergeWith folds later edits of the
 * same session into the earlier command.
 */
#include "app/logic/PatternPropertyCommand.h"

#include "model/Song.h"

namespace {

// Every command of this class has the same id, so the undo stack offers each new one to the
// previous one's mergeWith, where the session decides.
constexpr int PropertyCommandId = 0x5250;

QString CommandText(TPatternPropertyCommand::TProperty property) {
  using P = TPatternPropertyCommand::TProperty;
  switch (property) {
    case P::Name:
      return "Pattern name";
    case P::Tempo:
      return "Pattern tempo";
    case P::Beats:
      return "Pattern beats";
    case P::BeatType:
      return "Pattern beat type";
    default:
      return "Pattern steps per beat";
  }
}

}  // namespace

TPatternPropertyCommand::TPatternPropertyCommand(TMainFormLogic& logic, int pattern,
                                                 TProperty property, int value, int session)
    : TSongCommand(logic, CommandText(property), PatternGrid | PatternList | SongSequenceList),
      Pattern(pattern),
      Property(property),
      Session(session) {
  New.Number = value;
}

TPatternPropertyCommand::TPatternPropertyCommand(TMainFormLogic& logic, int pattern,
                                                 std::string name, int session)
    : TSongCommand(logic, CommandText(TProperty::Name),
                   PatternGrid | PatternList | SongSequenceList),
      Pattern(pattern),
      Property(TProperty::Name),
      Session(session) {
  New.Text = std::move(name);
}

bool TPatternPropertyCommand::ChangesSteps() const {
  return Property == TProperty::Beats || Property == TProperty::StepsPerBeat;
}

// The pattern is found by index at each run; an index no longer in the list gives null, and the
// run then does nothing.
TDrumPattern* TPatternPropertyCommand::Target(TSong& song) const {
  return Pattern >= 0 && Pattern < song.PatternCount() ? song.Patterns[Pattern] : nullptr;
}

TPatternPropertyCommand::TValue TPatternPropertyCommand::Read(const TDrumPattern& pattern) const {
  TValue value;
  switch (Property) {
    case TProperty::Name:
      value.Text = pattern.Name;
      break;
    case TProperty::Tempo:
      value.Number = pattern.Tempo;
      break;
    case TProperty::Beats:
      value.Number = pattern.Beats;
      break;
    case TProperty::BeatType:
      value.Number = pattern.BeatType;
      break;
    case TProperty::StepsPerBeat:
      value.Number = pattern.StepsPerBeat;
      break;
  }
  return value;
}

void TPatternPropertyCommand::Write(TDrumPattern& pattern, const TValue& value) const {
  switch (Property) {
    case TProperty::Name:
      pattern.Name = value.Text;
      break;
    case TProperty::Tempo:
      pattern.SetTempo(value.Number);
      break;
    case TProperty::Beats:
      pattern.SetBeats(value.Number);
      break;
    case TProperty::BeatType:
      pattern.SetBeatType(value.Number);
      break;
    case TProperty::StepsPerBeat:
      pattern.SetStepsPerBeat(value.Number);
      break;
  }
}

void TPatternPropertyCommand::Apply(TSong& song) {
  TDrumPattern* pattern = Target(song);
  if (!Done) {
    Done = true;
    // The same value again is no change: no step, no mark, and no restarted clock.
    if (!pattern || Read(*pattern) == New) {
      SetNothingChanged();
      return;
    }
    Old = Read(*pattern);
    if (ChangesSteps()) {
      // Taken before the write, which may drop hits past the new end.
      HitsBefore = TPatternHitsCommand::Take(*pattern);
      PositionBefore = pattern->Position;
    }
    Write(*pattern, New);
    // Refused by the pattern (out of range, or the metre while it plays).
    if (Read(*pattern) == Old) {
      SetNothingChanged();
      return;
    }
    // New becomes the value read back, so redo writes what the pattern holds rather than what was
    // asked.
    New = Read(*pattern);
    if (ChangesSteps()) HitsAfter = TPatternHitsCommand::Take(*pattern);
    return;
  }
  if (!pattern) return;
  // The property is written first so the tracks have HitsAfter's step counts again when Restore
  // checks them.
  Write(*pattern, New);
  if (ChangesSteps()) TPatternHitsCommand::Restore(*pattern, HitsAfter);
}

void TPatternPropertyCommand::Revert(TSong& song) {
  TDrumPattern* pattern = Target(song);
  if (!pattern) return;
  Write(*pattern, Old);
  if (ChangesSteps()) {
    TPatternHitsCommand::Restore(*pattern, HitsBefore);
    // The play position is put back after the old metre and hits, and only for the two properties
    // that recorded it.
    pattern->SetPosition(PositionBefore);
  }
}

int TPatternPropertyCommand::id() const {
  return PropertyCommandId;
}

bool TPatternPropertyCommand::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const TPatternPropertyCommand*>(other);
  // Only a command of the same nonzero session, pattern and property merges, and never an obsolete
  // one.
  if (!next || next->isObsolete() || Session == 0 || next->Session != Session ||
      next->Pattern != Pattern || next->Property != Property) {
    return false;
  }
  // This command keeps its own Old and HitsBefore and takes the later end state, so one undo
  // returns to before the session's first edit.
  New = next->New;
  HitsAfter = next->HitsAfter;
  // Example: renaming "A" to "AB" and back to "A" in one session ends with New equal to Old, so
  // the step is marked obsolete and the stack drops it.
  if (New == Old && (!ChangesSteps() || HitsAfter == HitsBefore)) setObsolete(true);
  return true;
}
