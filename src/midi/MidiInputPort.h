#pragma once

#include <functional>
#include <string>

#include "engine/AudioTypes.h"

// A note-on that arrived at our MIDI input.
struct TMidiNoteIn {
  int Note = 0;
  int Velocity = 0;  // 1..127
  int Channel = 1;   // 1..16
  TClockTime Arrived{};
};

// Our MIDI input, connected to another program's or a device's port (pads, a keyboard). Every
// note-on reaches the handler given when it opened, on a thread of the port's own (never the
// system's real-time thread), in the order they came; note-offs and other messages are not
// passed on: a drum hit has no length.
class TMidiInputPort {
 public:
  using THandler = std::function<void(const TMidiNoteIn&)>;
  virtual ~TMidiInputPort() = default;
  // The port it takes notes from, as the system names it.
  virtual std::string Source() const = 0;
  // Notes lost since the port opened (its queue was full).
  virtual int Lost() const = 0;
};
