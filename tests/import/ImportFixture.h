#pragma once

// Reading what an import made back as timed hits, to compare with what was meant.
#include <cstdint>
#include <string>
#include <vector>

class TSong;

namespace import_test {

// A sounding hit (velocity above 0) of the song's sequence: its instrument's MIDI note and
// where it plays, in quarter notes from the start of the song.
struct TTimedHit {
  int Key;
  double Quarter;
  int Velocity;
};

std::vector<TTimedHit> TimedHits(const TSong& song);

// A pattern as text: name (unless left out), tempo, metre, and every track's instrument note and
// hits (tuplets with all their velocities), for comparing patterns exactly.
std::string Describe(const TSong& song, int patternIndex, bool withName = true);

}  // namespace import_test
