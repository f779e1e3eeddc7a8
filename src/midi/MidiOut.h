#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/AudioTypes.h"
#include "midi/MidiOutputPort.h"

// The process-wide MIDI output that playing hits are sent to (like the audio output, one for
// the whole program). Closed, it costs a hit one atomic read.
//
// Threads: any thread may call anything; callers take turns under a lock of their own, which
// the port's real-time callback never takes.
class TMidiOut {
 public:
  static TMidiOut& Instance();

  // Opens the output to `destination` (see OpenMidiOutput) on `channel` 1..16, replacing one
  // already open. "" when it works, else a one-line warning for the user; MIDI is then off.
  std::string Open(const std::string& destination, int channel = 10);
  // Ends every sounding note, waits (briefly) until that has gone out, and closes the port.
  void Close();
  bool IsOpen() const { return OpenFlag.load(std::memory_order_acquire); }
  std::string Destination() const;

  // A hit of `note` whose sound reaches the output at `heardAt`. Velocity -1 (a preview at
  // full strength) and above 127 send 127; 0 and notes outside 1..127 send nothing.
  void Hit(int note, int velocity, TClockTime heardAt);
  // Playback stopped: every sounding note ends at `heardAt`, with All Notes Off.
  void AllNotesOff(TClockTime heardAt);

  // The server of the port has stopped: nothing is sent any more (until the output is opened
  // again).
  bool ServerLost() const;
  // A one-line warning for the user when the port's destination has gone away since the last
  // call (once for each time it went), else "". The port connects to it again by itself when
  // it returns.
  std::string TakeWarning();

  // Opens a port of the caller's making (tests).
  void Attach(std::unique_ptr<TMidiOutputPort> port);

 private:
  TMidiOut() = default;
  mutable std::mutex Mutex;
  std::unique_ptr<TMidiOutputPort> Port;
  std::atomic<bool> OpenFlag{false};
  TClockTime Latest{};  // the latest moment queued: closing ends the notes after it
  // An All Notes Off is queued after every note: another one would say nothing new.
  bool Silenced = false;
  int WarnedDisappearances = 0;
};
