/*
 * Carries out the song's edits, each one refused while Playing. The sequence is a fixed array
 * whose first SequenceLength entries are in use. Entries are shifted by hand, and every pattern
 * insertion or deletion renumbers the entries so each one keeps naming the same pattern. Playtimes
 * come from each pattern's Duration times the entry's Repeats. The protected Do methods fire the
 * song's notify events.
 */
#include "model/Song.h"

#include <memory>

#include "audio/Random.h"

TSong::TSong() {
  // Random sample choice and humanizing draw from the process generator.
  RandomSeedFromClock();
  // Clear stops playback itself and resets every document field, starting from an empty song.
  Clear(true);
}

TSong::~TSong() {
  // The owner stops playback first; should it not, no tick may outlive the song it advances.
  Stop();
  // Patterns go before instruments because their tracks point at the instruments.
  Patterns.Clear();
  Instruments.Clear();
}

void TSong::Clear(bool discardInstruments) {
  Stop();
  Folder.clear();
  FileName.clear();
  Name = "New Song";
  SequencePosition = 0;
  PlayedPattern = 0;
  ClearSequence();
  Patterns.Clear();
  // With discardInstruments false the instruments stay, but all patterns and entries are still
  // cleared.
  if (discardInstruments) Instruments.Clear();
}

void TSong::SetLooped(bool value) {
  if (Playing) return;
  Looped = value;
}

void TSong::SetNumBackups(int count) {
  // A count of 9 becomes 5, and -2 becomes 0.
  NumBackups = count < 0 ? 0 : count > MaxBackups ? MaxBackups : count;
}

void TSong::AddPattern() {
  if (Playing || PatternCount() >= MaxPatterns) return;
  Patterns.Add(std::make_unique<TDrumPattern>());
}

void TSong::AddInstrument() {
  if (Playing || InstrumentCount() >= MaxInstruments) return;
  Instruments.Add(std::make_unique<TDrumInstrument>());
}

bool TSong::DeletePattern(int index) {
  if (Playing || index < 0 || index > PatternCount() - 1) return false;
  // The entries are removed while the pattern still exists, because RemovePatternFromSequence
  // refuses an index at or past PatternCount.
  RemovePatternFromSequence(index);
  Patterns.Delete(index);
  return true;
}

bool TSong::DeleteInstrument(int index) {
  if (Playing || index < 0 || index > InstrumentCount() - 1) return false;
  // Detaching first means no track points at the freed instrument.
  DetachInstrument(index);
  Instruments.Delete(index);
  return true;
}

bool TSong::InsertInstrument(int index, std::unique_ptr<TDrumInstrument> instrument) {
  // An index equal to InstrumentCount appends.
  if (Playing || !instrument || index < 0 || index > InstrumentCount() ||
      InstrumentCount() >= MaxInstruments)
    return false;
  Instruments.Insert(index, std::move(instrument));
  return true;
}

void TSong::DetachInstrument(int index) {
  // With no patterns there is nothing to detach.
  if (Playing || PatternCount() == 0 || index < 0 || index > InstrumentCount() - 1) return;
  const TDrumInstrument* instrument = Instruments[index];
  for (const auto& pattern : Patterns) {
    for (int t = 0; t < pattern->TrackCount; ++t) {
      TDrumTrack& track = *pattern->Tracks[t];
      if (track.Instrument == instrument) track.Instrument = nullptr;
    }
  }
}

void TSong::ClearSequence() {
  // Song playback reads the sequence from the timer thread.
  if (Playing) return;
  SequenceLength = 0;
  Sequence.fill(SequenceEntry{});
}

void TSong::InsertEntry(int index, SequenceEntry entry) {
  // InsertEntry itself checks nothing, so its callers must ensure SequenceLength <
  // MaxSequenceLength and index within 0..SequenceLength. For a length of 3 and index 1, entries 2
  // and 1 shift up to 3 and 2, and slot 1 is written.
  for (int i = SequenceLength; i > index; --i) Sequence[i] = Sequence[i - 1];
  ++SequenceLength;
  Sequence[index] = entry;
}

void TSong::InsertSequenceEntry(int index, int patternIndex, int repeats) {
  // An entry naming no pattern would stop song playback and the export with an error.
  if (Playing || SequenceLength >= MaxSequenceLength || index < 0 || index > SequenceLength ||
      patternIndex < 0 || patternIndex > PatternCount() - 1) {
    return;
  }
  InsertEntry(index, SequenceEntry{patternIndex, repeats});
}

void TSong::DeleteSequenceEntry(int index) {
  if (Playing || SequenceLength == 0 || index < 0 || index > SequenceLength - 1) return;
  for (int i = index; i < SequenceLength - 1; ++i) Sequence[i] = Sequence[i + 1];
  // The freed last slot goes back to the default entry, so slots past SequenceLength stay default.
  Sequence[SequenceLength - 1] = SequenceEntry{};
  --SequenceLength;
  SequencePosition = 0;
}

void TSong::MoveSequenceEntry(int fromIndex, int toIndex) {
  if (Playing || SequenceLength < 2 || fromIndex < 0 || fromIndex > SequenceLength - 1 ||
      toIndex < 0 || toIndex > SequenceLength - 1 || fromIndex == toIndex) {
    return;
  }
  // The entry is copied before deletion. toIndex counts in the shortened list: moving 0 to 2 in
  // [A,B,C] gives [B,C] and then [B,C,A].
  const SequenceEntry entry = Sequence[fromIndex];
  DeleteSequenceEntry(fromIndex);
  InsertEntry(toIndex, entry);
  // This overrides the position of 0 that DeleteSequenceEntry set.
  SequencePosition = toIndex;
}

void TSong::RemovePatternFromSequence(int patternIndex) {
  // An index naming no pattern would renumber entries to patterns that do not exist.
  if (Playing || SequenceLength == 0 || patternIndex < 0 || patternIndex > PatternCount() - 1) {
    return;
  }
  // Walking backwards means each deletion only shifts entries already checked.
  for (int i = SequenceLength - 1; i >= 0; --i) {
    if (Sequence[i].PatternIndex == patternIndex) DeleteSequenceEntry(i);
  }
  // The pattern list closes the gap: later patterns move down one place.
  for (int i = 0; i < SequenceLength; ++i) {
    // After pattern 2 is deleted, entries naming pattern 3 name pattern 2.
    if (Sequence[i].PatternIndex > patternIndex) --Sequence[i].PatternIndex;
  }
}

void TSong::SetSequencePosition(int position) {
  if (Playing || position < 0 || position > SequenceLength) return;
  SequencePosition = position;
}

float TSong::EntryPlaytime(int index) const {
  if (SequenceLength == 0 || index < 0 || index > SequenceLength - 1) return 0;
  const SequenceEntry& entry = Sequence[index];
  // A song file may hold an entry naming no pattern: it plays nothing and lasts nothing.
  if (entry.PatternIndex < 0 || entry.PatternIndex > PatternCount() - 1) return 0;
  // The product is formed in long double and only then narrowed to float.
  return static_cast<float>(static_cast<long double>(Patterns[entry.PatternIndex]->Duration()) *
                            entry.Repeats);
}

float TSong::TotalPlaytime() const {
  float total = 0;
  // Entries naming no pattern add 0 to the float sum.
  for (int i = 0; i < SequenceLength; ++i) total += EntryPlaytime(i);
  return total;
}

void TSong::DoSequencePositionChange() {
  OnSequencePositionChange(*this);
}

void TSong::DoPlaybackStart() {
  OnPlaybackStart(*this);
}

void TSong::DoPlaybackStop() {
  OnPlaybackStop(*this);
}

bool TSong::InsertPattern(int index) {
  if (Playing || PatternCount() >= MaxPatterns || index < 0 || index > PatternCount()) {
    return false;
  }
  Patterns.Insert(index, std::make_unique<TDrumPattern>());
  for (int i = 0; i < SequenceLength; ++i) {
    // Entries naming the insertion index or a later one move up, so they keep naming the same
    // pattern.
    if (Sequence[i].PatternIndex >= index) ++Sequence[i].PatternIndex;
  }
  return true;
}
