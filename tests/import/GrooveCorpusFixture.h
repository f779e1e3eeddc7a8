#pragma once

// Drum grooves written as Standard MIDI Files by our own small writer (independent of the MIDI
// export), each with the notes as they were meant before any humanizing: General MIDI drums on
// channel 10 in straight, shuffled and triplet feels, at several tempos, metres and divisions,
// as type 0 and type 1 files, with and without running status.
#include <cstdint>
#include <string>
#include <vector>

namespace import_test {

// A MIDI event at a tick: the status byte and its data.
struct TSmfEvent {
  std::int64_t Tick;
  std::vector<std::uint8_t> Bytes;
};

// A whole file; with `runningStatus` a channel message repeating the previous status leaves it
// out (and note-offs are note-ons of velocity 0, as such files usually have them).
std::vector<std::uint8_t> WriteSmf(int format, int ticksPerQuarter,
                                   const std::vector<std::vector<TSmfEvent>>& tracks,
                                   bool runningStatus);

struct TIntendedNote {
  int Key;
  double Quarter;  // from the start of the file, as meant
  int Velocity;
};

struct TCorpusGroove {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
  std::vector<TIntendedNote> Notes;  // the drum notes only
  int OtherChannelNotes = 0;         // a bass line on channel 2
};

std::vector<TCorpusGroove> GrooveCorpus();

}  // namespace import_test
