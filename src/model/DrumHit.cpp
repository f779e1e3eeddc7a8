/*
 * Copies a drum hit and sets its hit count and span within range. Assign takes all four fields
 * from another TDrumHit and hands any other source to the base class.
 */
#include "model/DrumHit.h"

#include <algorithm>

void TDrumHit::Assign(const TPersistent& source) {
  const auto* hit = dynamic_cast<const TDrumHit*>(&source);
  if (!hit) {
    TPersistent::Assign(source);
    return;
  }
  NumHits = hit->NumHits;
  PatternLength = hit->PatternLength;
  TupletStart = hit->TupletStart;
  Velocities = hit->Velocities;
}

void TDrumHit::SetNumHits(int n) {
  if (n < 1 || n > MaxNumHits) return;
  if (n > NumHits) {
    // E.g. NumHits 3 growing to 5 zeroes indices 3..8, so stale velocities past the new count go
    // as well.
    for (int k = std::max(NumHits, 0); k < MaxNumHits; ++k) Velocities[k] = 0;
  }
  NumHits = n;
}

void TDrumHit::SetPatternLength(int n) {
  if (n < 1 || n > MaxPatternLength) return;
  PatternLength = n;
}
