#pragma once

#include <string>

// A MIDI port of another program or device that ours can connect to.
struct TMidiPortInfo {
  enum class TDirection { Output, Input };

  std::string Name;    // the system's full port name: "a2j:Drum Module [20] (playback): MIDI 1"
  std::string System;  // "JACK", "ALSA"
  // Output: it takes notes from us (a module, a synthesizer); Input: it sends notes to us (pads,
  // a keyboard).
  TDirection Direction = TDirection::Output;
};
