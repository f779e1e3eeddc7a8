/*
 * Reads a built song back for tests: TimedHits lays every sounding hit of the sequence out on one
 * time line in quarter notes, and Describe writes one pattern as text, with a line for its metre
 * and one per track. Both read cells the same way, skipping empty steps and those whose
 * TupletStart is not -1, and both give a track without an instrument note 0.
 */
#include "ImportFixture.h"

#include "model/Song.h"

namespace import_test {

std::vector<TTimedHit> TimedHits(const TSong& song) {
  std::vector<TTimedHit> hits;
  double start = 0;
  for (int e = 0; e < song.SequenceLength; ++e) {
    const SequenceEntry& entry = song.Sequence[static_cast<std::size_t>(e)];
    const TDrumPattern& pattern = *song.Patterns[entry.PatternIndex];
    // A step lasts 4/BeatType quarters: 0.25 with BeatType 16, 0.5 with 8.
    const double stepQuarters = 4.0 / pattern.BeatType;
    for (int pass = 0; pass < entry.Repeats; ++pass) {
      for (int t = 0; t < pattern.TrackCount; ++t) {
        const TDrumTrack& track = *pattern.Tracks[static_cast<std::size_t>(t)];
        const int key = track.Instrument ? track.Instrument->MIDINote : 0;
        for (int s = 0; s < pattern.StepCount(); ++s) {
          const TDrumHit* hit = track.Hits[static_cast<std::size_t>(s)].get();
          if (!hit || hit->TupletStart != -1) continue;
          for (int k = 0; k < hit->NumHits; ++k) {
            const int velocity = hit->Velocities[static_cast<std::size_t>(k)];
            // Sub-hits share PatternLength steps evenly: 3 hits over 2 steps at step 4 fall at 4,
            // 4.667 and 5.333.
            const double step = s + static_cast<double>(k) * hit->PatternLength / hit->NumHits;
            if (velocity > 0) hits.push_back({key, start + step * stepQuarters, velocity});
          }
        }
      }
      // Each pass moves the start by the whole pattern, trailing empty steps included; 16 steps of
      // BeatType 16 add 4 quarters.
      start += pattern.StepCount() * stepQuarters;
    }
  }
  return hits;
}

std::string Describe(const TSong& song, int patternIndex, bool withName) {
  const TDrumPattern& pattern = *song.Patterns[patternIndex];
  std::string text = (withName ? pattern.Name + " " : std::string()) +
                     std::to_string(pattern.Tempo) + "bpm " + std::to_string(pattern.Beats) + "x" +
                     std::to_string(pattern.StepsPerBeat) + "/" + std::to_string(pattern.BeatType) +
                     "\n";
  for (int t = 0; t < pattern.TrackCount; ++t) {
    const TDrumTrack& track = *pattern.Tracks[static_cast<std::size_t>(t)];
    text += "  " + std::to_string(track.Instrument ? track.Instrument->MIDINote : 0) + ":";
    for (int s = 0; s < pattern.StepCount(); ++s) {
      const TDrumHit* hit = track.Hits[static_cast<std::size_t>(s)].get();
      if (!hit || hit->TupletStart != -1) continue;
      text += " " + std::to_string(s) + "=";
      if (hit->IsTuplet())
        text += std::to_string(hit->NumHits) + "/" + std::to_string(hit->PatternLength) + "(";
      for (int k = 0; k < hit->NumHits; ++k)
        text += (k ? "," : "") + std::to_string(hit->Velocities[static_cast<std::size_t>(k)]);
      if (hit->IsTuplet()) text += ")";
    }
    text += "\n";
  }
  return text;
}

}  // namespace import_test
