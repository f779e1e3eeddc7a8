#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "import/MidiContent.h"

// Reads Standard MIDI Files of type 0 and 1 with any metrical division: running status,
// note-ons of velocity 0 as note-offs, tempo, time signature, track names and sequencer-specific
// meta events. Everything else (controllers, SysEx, other meta events, unknown chunks) is
// skipped. A damaged or hostile file is refused with a message that names the byte offset;
// memory stays bounded by the file's size and MaxEvents.
class TMidiReader {
 public:
  // More notes than any drum groove needs; keeps memory near a hundred megabytes at most.
  static constexpr std::int64_t MaxEvents = 2'000'000;

  // False with `error` set when the bytes are not a usable MIDI file.
  static bool Read(std::span<const std::uint8_t> bytes, TMidiContent& content, std::string& error);
};
