#pragma once

#include <string>
#include <vector>

#include "app/logic/PatternHitsCommand.h"

class TDrumPattern;
class TSong;

// Everything a pattern holds, as plain values: name, tempo, metre, and its tracks with their
// instruments (by index into the song's instruments) and hits. Enough to make an exact copy of
// a pattern, or to bring back a deleted one, without keeping pointers into the song.
struct TPatternContent {
  std::string Name;
  int Tempo = 120;
  int Beats = 4;
  int BeatType = 16;
  int StepsPerBeat = 4;
  std::vector<int> Instruments;  // one per track; -1 for a track without instrument
  TPatternHitsCommand::TSnapshot Hits;

  static TPatternContent Take(const TSong& song, const TDrumPattern& pattern);
  // Makes `pattern` (of `song`, not playing) hold this content; its own tracks are replaced.
  void PutInto(TSong& song, TDrumPattern& pattern) const;

  bool operator==(const TPatternContent& other) const = default;
};
