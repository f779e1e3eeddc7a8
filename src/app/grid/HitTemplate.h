#pragma once

#include "model/DrumHit.h"

// What a click in an empty hit cell places: a single hit or a tuplet, with its velocities and
// how much to randomize them. The values start as the hit template panel starts.
struct THitTemplate {
  bool Tuplet = false;
  int HitVelocity = 96;  // 1..127
  bool Randomize = true;
  int RandomizationPercent = 25;  // 1..100
  bool IndividualTupletVelocities = false;
  TVelocities TupletVelocities{96, 96, 96, 96, 96, 96, 96, 96, 96};  // 0..127 each
  int TupletNumHits = 3;                                             // 2..9
  int TupletPatternLength = 1;                                       // 1..8
};
