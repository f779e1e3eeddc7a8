#pragma once

#include <cstdint>
#include <functional>

#include "app/grid/VelocityRandomizer.h"

class TDrumPattern;

// Fills a pattern with random hits: on every track, from step 0, an attempt at a single hit
// (one time in three) or a tuplet of random size and length, then a gap of 0..3 empty steps,
// and so on to the end. Velocities lie around 100 (+/- 25 %).
//
// Seeded once: patterns generated in quick succession still differ.
class TRandomPatternGenerator {
 public:
  // Draws an integer uniformly in 0 .. high.
  using TUniform = std::function<int(int high)>;

  TRandomPatternGenerator();
  // Tests script the structure through `uniform`; velocities come from `velocitySeed`.
  TRandomPatternGenerator(TUniform uniform, std::uint64_t velocitySeed);

  // Clears every hit of `pattern` (its position goes back to 0), then fills each track.
  void GenerateRandomPattern(TDrumPattern& pattern);

 private:
  TUniform Uniform;
  TVelocityRandomizer Velocities;
};
