#pragma once

#include <vector>

#include "app/logic/PatternContent.h"
#include "app/logic/SongCommand.h"
#include "model/SequenceEntry.h"

// A pattern added, added as a copy of another, or deleted. The new pattern gets a sequence
// entry at the end and becomes current; a deleted pattern takes its sequence entries with it.
// Undo puts back the pattern list, the whole song sequence (entries and position) and the
// current pattern as they were.
class TPatternListCommand : public TSongCommand {
 public:
  enum class TKind { Add, AddCopy, Delete };

  // `pattern`: the pattern copied (AddCopy) or deleted (Delete); unused for Add.
  TPatternListCommand(TMainFormLogic& logic, TKind kind, int pattern);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  struct TSequence {
    std::vector<SequenceEntry> Entries;
    int Position = 0;
  };
  static TSequence TakeSequence(const TSong& song);
  static void PutSequence(TSong& song, const TSequence& sequence);
  bool First(TSong& song);
  void Insert(TSong& song);
  void Remove(TSong& song);

  TKind Kind;
  int Source;
  bool Done = false;
  int Index = -1;  // of the pattern added or deleted
  TPatternContent Content;
  TSequence SequenceBefore;
  TSequence SequenceAfter;
  int CurrentBefore = 0;
  int CurrentAfter = 0;
};
