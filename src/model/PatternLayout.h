#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TDrumPattern;
class TDrumTrack;

// What notes alone cannot tell about a pattern: its grid, its name, the order of its rows and
// where its tuplets lie (two hits over two steps sound exactly like two single hits, and a
// silent sub-hit leaves no note). The MIDI export writes it next to the notes of each pattern,
// so that importing our own files gives back the same patterns; other programs ignore it.
class TPatternLayout {
 public:
  struct TTuplet {
    int Step = 0;
    int NumHits = 2;
    int PatternLength = 1;
    bool operator==(const TTuplet&) const = default;
  };
  // A track whose instrument has a MIDI note, by that note.
  struct TRow {
    int Key = 0;
    std::vector<TTuplet> Tuplets;
    bool operator==(const TRow&) const = default;
  };

  std::string Name;
  int Beats = 4;
  int BeatType = 16;
  int StepsPerBeat = 4;
  std::vector<TRow> Rows;

  bool operator==(const TPatternLayout&) const = default;

  int StepCount() const { return Beats * StepsPerBeat; }
  // `key` gives the MIDI note of each track (0 for a track that writes no notes).
  static TPatternLayout Of(const TDrumPattern& pattern,
                           const std::function<int(const TDrumTrack&)>& keyOf);

  // The payload of a sequencer-specific meta event, starting with the manufacturer ID set aside
  // for non-commercial use.
  std::vector<std::uint8_t> Encode() const;
  // Nothing when the bytes are not a layout of this version or describe an impossible pattern.
  static std::optional<TPatternLayout> Decode(std::span<const std::uint8_t> bytes);
};
