#pragma once

#include <chrono>
#include <string>

#include "engine/AudioTypes.h"

// Our MIDI output, connected to another program's or a device's port. Messages are timed on
// the steady clock: the moment they should reach the output (for a hit, the moment its audio
// does). The port's own callback places each one at its frame.
//
// Threads: one caller at a time (callers take turns under a lock of their own); the port's
// callback never waits for them.
class TMidiOutputPort {
 public:
  virtual ~TMidiOutputPort() = default;

  // A note-on (its note-off follows by itself); false when the port's queue is full.
  virtual bool NoteOn(TClockTime at, int note, int velocity) = 0;
  // Ends every sounding note at `at` and sends All Notes Off on the channel.
  virtual bool AllNotesOff(TClockTime at) = 0;
  // Waits up to `timeout` until everything queued so far has gone out; false on timeout.
  virtual bool Flush(std::chrono::milliseconds timeout) = 0;
  // The port it sends to, as the system names it.
  virtual std::string Destination() const = 0;
  // Messages lost since the port opened (a queue was full).
  virtual int Lost() const = 0;
  // The MIDI system's server has stopped (JACK quit or was killed): nothing goes out any more.
  virtual bool ServerLost() const { return false; }
  // How often the destination has gone away since the port opened. While it is away its notes
  // are lost; when a port of its name is back, ours connects to it again.
  virtual int Disappearances() const { return 0; }
};
