// A build without a MIDI system: no ports, and no output opens.
#include "midi/MidiSystem.h"

std::vector<TMidiPortInfo> ListMidiPorts() {
  return {};
}

std::unique_ptr<TMidiOutputPort> OpenMidiOutput(const std::string& destination, int,
                                                std::string& whyNot) {
  whyNot = "no MIDI output port \"" + destination + "\" (built without MIDI)";
  return nullptr;
}

std::unique_ptr<TMidiInputPort> OpenMidiInput(const std::string& source, TMidiInputPort::THandler,
                                              std::string& whyNot) {
  whyNot = "no MIDI input port \"" + source + "\" (built without MIDI)";
  return nullptr;
}
