/*
 * Holds one copied block of hits and the state of a pending cut. Copy converts grid cells to track
 * and step by subtracting one and resets the cut state, so a cut is Copy followed by MarkCut.
 * MarkCut snapshots the source so that SourceUnchanged can later decide whether ClearSource may
 * still run. PasteInto writes the block back in two passes.
 */
#include "app/grid/HitClipboard.h"

#include <algorithm>

#include "model/DrumPattern.h"

void THitClipboard::Copy(const TDrumPattern& pattern, int patternIndex, TGridRect rect) {
  // Every cell is reset so cells of an earlier, larger block cannot show through this one.
  for (auto& row : Cells) row.fill(TClipCell{});
  Cut = false;
  SourceObject = nullptr;
  SourceHits = {};
  SourceIndex = patternIndex;
  // The block holds at most 16 x 256 cells; a larger rectangle is never a pattern's.
  rect.Right = std::min(rect.Right, rect.Left + MaxColumns - 1);
  // Example: Top 1 and Bottom 40 become Bottom 16, so Rows is 16.
  rect.Bottom = std::min(rect.Bottom, rect.Top + MaxRows - 1);
  Source = rect;
  // An empty rectangle gives 0 rows and columns, never a negative size.
  Rows = std::max(0, rect.Bottom - rect.Top + 1);
  Columns = std::max(0, rect.Right - rect.Left + 1);
  for (int r = rect.Top; r <= rect.Bottom; ++r) {
    const int track = r - 1;
    if (track < 0 || track >= pattern.TrackCount) continue;
    TDrumTrack& source = *pattern.Tracks[track];
    // The hits are read with the track's hit lock held.
    auto lock = source.LockHits();
    for (int c = rect.Left; c <= rect.Right; ++c) {
      const int step = c - 1;
      if (step < 0 || step >= source.StepCount) continue;
      const TDrumHit* hit = source.Hits[step].get();
      // A continuation is skipped because its tuplet is stored whole at its head's cell.
      if (!hit || hit->TupletStart != -1) continue;  // empty, or the middle of a tuplet
      TClipCell& cell = Cells[r - rect.Top][c - rect.Left];
      cell.NumHits = hit->NumHits;
      cell.PatternLength = hit->PatternLength;
      for (int k = 0; k < hit->NumHits; ++k) cell.Velocities[k] = hit->Velocities[k];
    }
  }
  Filled = true;
}

void THitClipboard::MarkCut(const TDrumPattern& source) {
  Cut = true;
  SourceObject = &source;
  SourceHits = TPatternHitsCommand::Take(source);
}

bool THitClipboard::SourceUnchanged(const TDrumPattern& pattern) const {
  return &pattern == SourceObject && TPatternHitsCommand::Take(pattern) == SourceHits;
}

void THitClipboard::ClearSource(TDrumPattern& source) const {
  for (int r = Source.Top; r <= Source.Bottom; ++r) {
    const int track = r - 1;
    if (track < 0 || track >= source.TrackCount) continue;
    TDrumTrack& row = *source.Tracks[track];
    for (int c = Source.Left; c <= Source.Right; ++c) {
      const int step = c - 1;
      if (step < 0 || step >= row.StepCount) continue;
      const TDrumHit* hit = row.Hits[step].get();
      // Only single hits and tuplet heads are cleared, the same slots Copy stored.
      if (hit && hit->TupletStart == -1) row.ClearStep(step);
    }
  }
}

void THitClipboard::PasteInto(TDrumPattern& target, TGridCell topLeft) const {
  // The whole extent is cleared before anything is placed, so clearing a later slot cannot cut
  // into a tuplet placed just before it.
  for (int i = 0; i < Rows; ++i)
    for (int j = 0; j < Columns; ++j)
      target.SetTrackSingleHit(topLeft.Row + i - 1, topLeft.Column + j - 1, 0);
  for (int i = 0; i < Rows; ++i) {
    for (int j = 0; j < Columns; ++j) {
      const TClipCell& cell = Cells[i][j];
      const int track = topLeft.Row + i - 1;
      const int step = topLeft.Column + j - 1;
      // A cell counts as a tuplet when it has several hits or spans several steps, as NumHits 1
      // with PatternLength 2.
      if (cell.NumHits > 1 || cell.PatternLength > 1)
        target.SetTrackTuplet(track, step, cell.NumHits, cell.PatternLength, cell.Velocities);
      else if (!cell.Empty())
        target.SetTrackSingleHit(track, step, cell.Velocities[0]);
    }
  }
}
