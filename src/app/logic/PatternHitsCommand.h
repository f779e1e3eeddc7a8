#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/logic/SongCommand.h"
#include "model/DrumHit.h"

class TDrumPattern;

// An edit of the hits of one pattern (any number of its tracks and steps): placing, removing,
// filling, pasting, changing velocities, randomizing. The edit runs once, through the model;
// the command keeps the pattern's hits as they were before and after, and undo and redo put
// them back exactly. Tracks, step counts and everything else of the pattern must stay as they
// are (edits that change them are commands of their own).
//
// Cost: two snapshots of the pattern's hits, one slot per step in use (see the undo benchmark).
class TPatternHitsCommand : public TSongCommand {
 public:
  using TEdit = std::function<void(TDrumPattern& pattern)>;

  TPatternHitsCommand(TMainFormLogic& logic, int patternIndex, const QString& text, TEdit edit);
  ~TPatternHitsCommand() override;

  // The hits of every track of a pattern: for each track, for each step in use, the slot's hit
  // or none. Equal snapshots mean equal hits.
  struct TSnapshot {
    std::vector<std::vector<std::unique_ptr<TDrumHit>>> Tracks;
    bool operator==(const TSnapshot& other) const;
  };
  static TSnapshot Take(const TDrumPattern& pattern);
  // Puts the hits back. False, changing nothing, when the pattern's tracks or step counts are
  // no longer those of the snapshot.
  static bool Restore(TDrumPattern& pattern, const TSnapshot& snapshot);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  int PatternIndex;
  TEdit Edit;  // cleared once done
  TSnapshot Before;
  TSnapshot After;
};
