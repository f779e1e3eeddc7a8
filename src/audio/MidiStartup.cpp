#include "audio/MidiStartup.h"

#include <mutex>

#include "midi/MidiOut.h"

namespace {

// What was last asked for and opened, so that an unchanged setting does not reconnect (and cut
// the notes of a playing song).
std::mutex AppliedMutex;
std::string AppliedPort;
int AppliedChannel = 0;

}  // namespace

std::string ApplyMidiOutput(const std::string& port, int channel) {
  std::lock_guard lock(AppliedMutex);
  TMidiOut& out = TMidiOut::Instance();
  if (port.empty()) {
    out.Close();
    AppliedPort.clear();
    return {};
  }
  if (out.IsOpen() && port == AppliedPort && channel == AppliedChannel) return {};
  const std::string warning = out.Open(port, channel);
  AppliedPort = warning.empty() ? port : std::string();
  AppliedChannel = channel;
  return warning;
}
