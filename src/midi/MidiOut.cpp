#include "midi/MidiOut.h"

#include <algorithm>
#include <cstdlib>

#include "midi/MidiSystem.h"

namespace {

// Long enough for a few JACK cycles at the largest usual period (4096 frames at 44.1 kHz).
constexpr std::chrono::milliseconds LongestFlush{500};

}  // namespace

TMidiOut& TMidiOut::Instance() {
  // Never destroyed, closed at exit: a module is never left with a sounding note.
  static TMidiOut* const instance = [] {
    auto* out = new TMidiOut();
    std::atexit([] { TMidiOut::Instance().Close(); });
    return out;
  }();
  return *instance;
}

std::string TMidiOut::Open(const std::string& destination, int channel) {
  Close();
  std::string whyNot;
  std::unique_ptr<TMidiOutputPort> port = OpenMidiOutput(destination, channel, whyNot);
  if (!port) return "MIDI output off: " + whyNot;
  Attach(std::move(port));
  return {};
}

void TMidiOut::Attach(std::unique_ptr<TMidiOutputPort> port) {
  Close();
  std::lock_guard lock(Mutex);
  Port = std::move(port);
  Silenced = false;
  WarnedDisappearances = 0;
  OpenFlag.store(Port != nullptr, std::memory_order_release);
}

void TMidiOut::Close() {
  std::unique_ptr<TMidiOutputPort> port;
  TClockTime last;
  bool silenced = false;
  {
    std::lock_guard lock(Mutex);
    OpenFlag.store(false, std::memory_order_release);
    port = std::move(Port);
    last = std::max(Latest, TClock::now());
    Latest = {};
    silenced = Silenced;
  }
  if (!port || port->ServerLost()) return;
  // After the last note queued, so that none is left sounding (a stop has done that already).
  if (!silenced) port->AllNotesOff(last);
  port->Flush(LongestFlush);
}

std::string TMidiOut::Destination() const {
  std::lock_guard lock(Mutex);
  return Port ? Port->Destination() : std::string();
}

void TMidiOut::Hit(int note, int velocity, TClockTime heardAt) {
  if (!IsOpen() || note < 1 || note > 127 || velocity == 0 || velocity < -1) return;
  if (velocity == -1 || velocity > 127) velocity = 127;
  std::lock_guard lock(Mutex);
  if (!Port) return;
  Port->NoteOn(heardAt, note, velocity);
  Latest = std::max(Latest, heardAt);
  Silenced = false;
}

void TMidiOut::AllNotesOff(TClockTime heardAt) {
  if (!IsOpen()) return;
  std::lock_guard lock(Mutex);
  if (!Port || Silenced) return;
  Port->AllNotesOff(heardAt);
  // Only one after the last note ends them all.
  Silenced = heardAt >= Latest;
  Latest = std::max(Latest, heardAt);
}

bool TMidiOut::ServerLost() const {
  std::lock_guard lock(Mutex);
  return Port && Port->ServerLost();
}

std::string TMidiOut::TakeWarning() {
  std::lock_guard lock(Mutex);
  if (!Port) return {};
  const int gone = Port->Disappearances();
  if (gone <= WarnedDisappearances) return {};
  WarnedDisappearances = gone;
  return "MIDI output port \"" + Port->Destination() +
         "\" has gone; its notes are lost until it comes back";
}
