#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/logic/SongCommand.h"
#include "model/DrumHit.h"

class TDrumPattern;

// An edit of the hits of one pattern (any number of its tracks and steps): placing, removing,
// filling, pasting, changing velocities, randomizing. The edit runs once, through the model;
// the command keeps the hits of the tracks it changed as they were before and after, and undo
// and redo put them back exactly. Tracks, step counts and everything else of the pattern must
// stay as they are (edits that change them are commands of their own).
//
// Cost: the hits of the changed tracks, twice; an edit that changes one track of the largest
// pattern, every step filled, keeps about 33 KB and takes about 0.2 ms with its undo and
// redo (see bench/app_undo_bench.cpp).
class TPatternHitsCommand : public TSongCommand {
 public:
  using TEdit = std::function<void(TDrumPattern& pattern)>;

  TPatternHitsCommand(TMainFormLogic& logic, int patternIndex, const QString& text, TEdit edit);
  ~TPatternHitsCommand() override;

  // The hits of one track: its step count and every slot that holds something, by step.
  struct TTrackHits {
    int Track = 0;
    int StepCount = 0;
    std::vector<std::pair<int, TDrumHit>> Slots;
    bool operator==(const TTrackHits& other) const;
  };
  // Hits of some or all tracks of a pattern with TrackCount tracks.
  struct TSnapshot {
    int TrackCount = 0;
    std::vector<TTrackHits> Tracks;
    bool operator==(const TSnapshot& other) const = default;
  };
  // Every track of the pattern.
  static TSnapshot Take(const TDrumPattern& pattern);
  // Puts the hits of the snapshot's tracks back. False, changing nothing, when the pattern's
  // track count or those tracks' step counts are no longer the snapshot's.
  static bool Restore(TDrumPattern& pattern, const TSnapshot& snapshot);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int PatternIndex;
  TEdit Edit;  // cleared once done
  // The changed tracks only.
  TSnapshot Before;
  TSnapshot After;
};
