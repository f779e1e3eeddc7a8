#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/AudioTypes.h"

// A note-on that arrived at our MIDI input.
struct TMidiNoteIn {
  int Note = 0;
  int Velocity = 0;  // 1..127
  int Channel = 1;   // 1..16
  TClockTime Arrived{};
  // On a system that counts frames (JACK): the server's frame the note came in at (its cycle's
  // first frame plus its place in the cycle), and the length of that cycle. A sound started
  // one cycle after that frame is as late for every note.
  std::optional<std::uint32_t> Frame;
  std::uint32_t CycleFrames = 0;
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
