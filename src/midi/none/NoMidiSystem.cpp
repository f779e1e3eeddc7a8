// A build without a MIDI system: no ports, so no port of any name opens.
#include "midi/MidiSystem.h"

std::vector<TMidiPortInfo> ListMidiPorts() {
  return {};
}

std::unique_ptr<TMidiOutputPort> OpenMidiOutput(const std::string& destination, int,
                                                std::string& whyNot) {
  whyNot = "no MIDI output port \"" + destination + "\"";
  return nullptr;
}

std::unique_ptr<TMidiInputPort> OpenMidiInput(const std::string& source, TMidiInputPort::THandler,
                                              std::string& whyNot) {
  whyNot = "no MIDI input port \"" + source + "\"";
  return nullptr;
}
