#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "model/DrumHit.h"

class TDrumInstrument;
class TSong;

// One recording pass into a pattern: places each recorded note as it comes (the pattern may be
// playing; the clock plays what was placed from its next pass on), and keeps what it changed so
// that the whole pass can be taken back and put back as one edit.
//
// Placing a note at a step of the track that holds its instrument:
// - an empty step gets a single hit with the note's velocity;
// - a single hit already there keeps its place and takes the note's velocity (a second take of
//   the same beat replaces the first rather than stacking);
// - a step covered by a tuplet keeps the tuplet whole (a programmed fill is never broken by a
//   pad strike near it): the tuplet's sub-hit nearest to where the note was heard takes the
//   note's velocity.
// An instrument with no track in the pattern gets a new track at the bottom while the pattern
// has fewer than its maximum of tracks.
//
// Patterns and instruments are kept by index, as the undo stack needs. Revert and Reapply need
// the pattern stopped (tracks are added and removed).
class TRecordPass {
 public:
  enum class TResult { Placed, AddedTrack, NoFreeTrack, Refused };

  explicit TRecordPass(int patternIndex) : PatternIndex(patternIndex) {}

  // Places a note of `instrument` at `step` (heard `offset` steps from it, -0.5 .. 0.5).
  TResult Place(TSong& song, const TDrumInstrument& instrument, int step, double offset,
                int velocity);
  // Notes what the pass left in the places it changed; call once the pass ends.
  void Finish(const TSong& song);
  bool Empty() const { return Cells.empty() && AddedTracks.empty(); }
  int Pattern() const { return PatternIndex; }
  // How many notes were placed.
  int Notes() const { return NoteCount; }

  // The pattern as before the pass: the changed steps as they were, the added tracks gone.
  void Revert(TSong& song) const;
  // The pattern as the pass left it.
  void Reapply(TSong& song) const;

 private:
  struct TCell {
    std::optional<TDrumHit> Before;
    std::optional<TDrumHit> After;
  };
  int PatternIndex;
  int NoteCount = 0;
  // By (track, step of the hit's head).
  std::map<std::pair<int, int>, TCell> Cells;
  // The tracks the pass added, in order, with the index of their instrument in the song.
  std::vector<std::pair<int, int>> AddedTracks;
};
