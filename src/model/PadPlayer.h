#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/MidiInputPort.h"

class TDrumInstrument;
class TSong;

// Plays notes from the MIDI input (pads) on the input's own thread, the moment they are handed
// over: a busy window never holds a pad back. The instruments it plays are copies of the song's
// that have a MIDI note (sharing their loaded samples), taken whenever the window tells it the
// instruments changed, so the song itself is never read off the window's thread.
//
// Timing: on a JACK output, a note that comes with the server's frame sounds exactly one cycle
// after that frame, as samplers play it: the same short latency for every note, however late in
// its cycle it came. Elsewhere it sounds as soon as the output mixes its next block.
//
// Threads: Update from the window's thread; Play from any. The copies are swapped under a lock
// held for a pointer's copy; Play never runs on the real-time thread.
class TPadPlayer {
 public:
  TPadPlayer();
  ~TPadPlayer();
  TPadPlayer(const TPadPlayer&) = delete;
  TPadPlayer& operator=(const TPadPlayer&) = delete;

  // Takes the song's instruments as they are now (the first one with each note plays it).
  void Update(const TSong& song);
  // Plays the instrument of the note's number; false when none has it.
  bool Play(const TMidiNoteIn& note) const;

 private:
  struct TKit {
    std::vector<std::unique_ptr<TDrumInstrument>> Instruments;
    std::array<const TDrumInstrument*, 128> ByNote{};
  };
  mutable std::mutex Mutex;
  std::shared_ptr<const TKit> Kit;
};
