#pragma once

#include <cstdint>

// The process-wide pseudo-random generator (random sample choice, humanizing, random
// patterns). Lock-free and safe to call from the timer thread and the UI thread at once;
// it never allocates.
void RandomSeed(std::uint64_t seed);
void RandomSeedFromClock();
// Uniform in 0 .. range-1; 0 when range <= 0.
int RandomInt(int range);
// Uniform in [0, 1).
double RandomDouble();
