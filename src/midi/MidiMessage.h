#pragma once

#include <array>
#include <cstdint>

#include "engine/AudioTypes.h"

// One short MIDI message (note on, note off, controller) at an output frame of a MIDI port.
struct TMidiMessage {
  TFrame Frame = 0;
  std::array<std::uint8_t, 3> Bytes{};
  int Size = 3;

  friend bool operator==(const TMidiMessage&, const TMidiMessage&) = default;
};
