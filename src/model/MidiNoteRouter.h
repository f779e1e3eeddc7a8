#pragma once

#include <bitset>
#include <string>

class TDrumInstrument;
class TSong;

// Which instrument a note from the MIDI input plays: the song's first instrument with that MIDI
// note. A note no instrument has is told once ("No instrument on note 42"), not at every strike.
//
// Threads: the UI thread's (it reads the song's instruments, which only that thread changes).
class TMidiNoteRouter {
 public:
  struct TRoute {
    const TDrumInstrument* Instrument = nullptr;
    std::string Message;  // for the status bar; "" when there is nothing new to tell
  };

  TRoute Route(const TSong& song, int note);

 private:
  std::bitset<128> Told;
};
