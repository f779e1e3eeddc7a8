#pragma once

#include <chrono>
#include <cstdint>

// Error codes of the audio engine. The numbers are shown to users ("( Error code: N )"), so
// they never change once released.
enum class TAudioError : int {
  Ok = 0,
  Memory = 1,        // out of memory
  FileOpen = 2,      // the file could not be opened
  Driver = 3,        // no usable output device or driver
  Handle = 5,        // not a valid sample, channel or stream handle
  Format = 6,        // unsupported sample format (rate, channel count)
  Init = 8,          // the output has not been opened
  Start = 9,         // the output could not be started
  AlreadyInit = 14,  // the output is already open
  NoChannel = 18,    // no free voice: the sample already sounds its maximum number of times
  Illegal = 20,      // an illegal parameter
  Device = 23,       // no output device has that name or index
  FileFormat = 41,   // the file is not audio, or is damaged
  Create = 37,       // a file could not be created or written
  Unknown = -1,
};

// The error of the last engine call made on the calling thread (Ok after a success).
TAudioError AudioErrorGetCode();
void SetAudioError(TAudioError error);

using TSampleHandle = std::uint32_t;   // 0 = no sample
using TChannelHandle = std::uint32_t;  // 0 = no channel

// Sample positions on the output. Frames, milliseconds and clock times are kept apart on
// purpose: a tuplet period in milliseconds must never be added to a position in frames.
using TFrame = std::int64_t;
using TClock = std::chrono::steady_clock;
using TClockTime = TClock::time_point;

// How samples are stored in a file or counted in bytes: 16-bit integers or 32-bit floats.
enum class TSampleFormat : int {
  Int16 = 0,
  Float32 = 1,
};

constexpr int BytesPerSample(TSampleFormat format) {
  return format == TSampleFormat::Int16 ? 2 : 4;
}
