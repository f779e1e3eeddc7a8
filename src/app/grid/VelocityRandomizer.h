#pragma once

#include <cstdint>
#include <random>

#include "model/DrumHit.h"

// Spreads velocities around a template value. Seeded once (from the system's entropy unless a
// seed is given, as tests do), so the hits of one fill get different velocities.
class TVelocityRandomizer {
 public:
  TVelocityRandomizer();
  explicit TVelocityRandomizer(std::uint64_t seed) : Engine(seed) {}

  // velocity +/- an offset below percent x 1.28 / 2 (rounded half to even: 25 % gives up to
  // 15, 100 % up to 63), held to 1..127; so a velocity of 0 never stays 0.
  int RandomizeVelocity(int velocity, int percent);
  // Each of the nine in index order, all with the same percent.
  TVelocities RandomizeVelocities(const TVelocities& velocities, int percent);

 private:
  std::mt19937_64 Engine;
};
