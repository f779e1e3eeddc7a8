#pragma once

#include <array>
#include <string>

#include "audio/Persistent.h"

// The nine per-sub-hit velocities of a hit; index 0 is the velocity of a single hit.
using TVelocities = std::array<int, 9>;

// The content of one step slot: a single hit, the head of a tuplet, or a continuation slot of
// a tuplet (which only records where its head is).
class TDrumHit : public TPersistent {
 public:
  static constexpr int MaxNumHits = 9;
  static constexpr int MaxPatternLength = 8;
  static constexpr int MaxVelocity = 127;

  int NumHits = 1;        // 1 for a single hit, 2..9 for a tuplet
  int PatternLength = 1;  // steps the hit spans, 1..8
  int TupletStart = -1;   // on a continuation slot: the step of its head; else -1
  TVelocities Velocities{};

  TDrumHit() = default;
  TDrumHit(const TDrumHit&) = default;
  TDrumHit& operator=(const TDrumHit&) = default;

  std::string ClassName() const override { return "TDrumHit"; }
  void Assign(const TPersistent& source) override;

  // Ignored unless 1..9. Growing zeroes the velocities from the old count on; shrinking keeps
  // the velocities beyond the new count.
  void SetNumHits(int n);
  // Ignored unless 1..8.
  void SetPatternLength(int n);
  bool IsTuplet() const { return NumHits > 1 || PatternLength > 1; }
};
