#pragma once

#include <optional>

#include "app/logic/PatternHitsCommand.h"

// Adding an empty track to a pattern, or deleting one, as one undoable edit. Undoing a
// deletion puts the track back at its row with its instrument and its hits exactly as they
// were.
class TTrackCommand : public TSongCommand {
 public:
  enum class TKind { Add, Delete };

  // `track` is where the new track goes (0 .. TrackCount) or which one goes (0 .. TrackCount-1).
  TTrackCommand(TMainFormLogic& logic, TKind kind, int patternIndex, int track);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  TKind Kind;
  int PatternIndex;
  int Track;
  bool Done = false;
  // Of a deleted track: its instrument's index in the song (-1: none) and its hits.
  int InstrumentIndex = -1;
  TPatternHitsCommand::TTrackHits Hits;

  bool Insert(TSong& song);
  bool Remove(TSong& song);
};
