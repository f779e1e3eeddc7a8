#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a Standard MIDI File holds that matters for drum patterns, in ticks from its start.
struct TMidiContent {
  struct TNote {
    std::int64_t Tick;
    int Channel;   // 0..15
    int Key;       // 0..127
    int Velocity;  // 1..127
    int Track;     // chunk index, from 0
  };
  struct TTempo {
    std::int64_t Tick;
    std::uint32_t MicrosecondsPerQuarter;
  };
  struct TTimeSignature {
    std::int64_t Tick;
    int Numerator;    // 1..255
    int Denominator;  // a power of two, 1..64
  };
  struct TSequencerData {
    std::int64_t Tick;
    std::vector<std::uint8_t> Bytes;
  };

  int Format = 0;  // 0 or 1
  int TicksPerQuarter = 96;
  std::int64_t EndTick = 0;  // the latest end of track
  // Sorted by tick; notes of one tick in file order.
  std::vector<TNote> Notes;
  std::vector<TTempo> Tempos;
  std::vector<TTimeSignature> TimeSignatures;
  std::vector<TSequencerData> SequencerData;
  std::vector<std::string> TrackNames;  // one per track chunk, "" when unnamed
};
