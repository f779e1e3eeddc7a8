#pragma once

#include <array>

#include "app/grid/GridCell.h"
#include "app/grid/GridRect.h"
#include "app/logic/PatternHitsCommand.h"
#include "model/DrumHit.h"

class TDrumPattern;

// The pattern editor's own clipboard of hits (not the system's): one block of at most 16 rows
// by 256 columns, copied from a rectangle of grid cells, that lives for the whole run and
// survives new and opened songs.
//
// A cut only marks the block; its source is cleared by the next paste. So that a paste never
// clears hits that were not cut, the clipboard remembers the source pattern as it was cut and
// the cut counts only while that pattern is unchanged (SourceUnchanged).
class THitClipboard {
 public:
  static constexpr int MaxRows = 16;
  static constexpr int MaxColumns = 256;

  // A copied slot: a single hit is NumHits 1, PatternLength 1 and Velocities[0]; a tuplet is
  // stored at its head with its first NumHits velocities; an empty slot is all zero.
  struct TClipCell {
    TVelocities Velocities{};
    int NumHits = 0;
    int PatternLength = 0;
    bool Empty() const { return NumHits == 0; }
  };

  bool HasContent() const { return Filled; }
  bool CutPending() const { return Cut; }
  TGridRect SourceRect() const { return Source; }
  int SourcePattern() const { return SourceIndex; }
  int Width() const { return Columns; }
  int Height() const { return Rows; }
  // Cell [row][column] of the block, counted from its top-left cell.
  const TClipCell& Cell(int row, int column) const { return Cells[row][column]; }

  // Replaces the block with the hits of `rect` (grid cells, hit cells only) of `pattern`, the
  // song's pattern `patternIndex`. A tuplet is taken whole when its head lies inside `rect`,
  // and not at all when only its continuation does. Cancels a pending cut.
  void Copy(const TDrumPattern& pattern, int patternIndex, TGridRect rect);
  // Marks the block as cut: the next paste clears its source.
  void MarkCut(const TDrumPattern& source);
  void CancelPendingCut() { Cut = false; }
  // `pattern` is the song's pattern SourcePattern() and still as it was cut.
  bool SourceUnchanged(const TDrumPattern& pattern) const;

  // Clears the cut hits from the source: every single hit and every tuplet head inside the
  // source rectangle (a tuplet whole, also where it reaches beyond it). A tuplet whose head
  // lies outside was not copied and stays.
  void ClearSource(TDrumPattern& source) const;
  // Clears the block's extent at `topLeft` (every hit touching it, tuplets whole), then places
  // the block there. What falls outside the pattern is skipped; a tuplet that would run past
  // the last step is not placed.
  void PasteInto(TDrumPattern& target, TGridCell topLeft) const;

 private:
  std::array<std::array<TClipCell, MaxColumns>, MaxRows> Cells{};
  TGridRect Source;
  int SourceIndex = 0;
  int Columns = 0;
  int Rows = 0;
  bool Filled = false;
  bool Cut = false;
  // The source as it was cut: which pattern object, and all its hits.
  const void* SourceObject = nullptr;
  TPatternHitsCommand::TSnapshot SourceHits;
};
