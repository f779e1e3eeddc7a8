#pragma once

// One entry of the song sequence: which pattern plays, and how many passes.
struct SequenceEntry {
  int PatternIndex = 0;  // index into the song's Patterns
  int Repeats = 0;

  bool operator==(const SequenceEntry&) const = default;
};
