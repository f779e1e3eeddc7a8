#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "midi/MidiPortInfo.h"

// The system's MIDI layer (JACK MIDI where the program was built with it), one implementation
// per system behind these calls. Without a running MIDI system the listing is empty and opening
// fails with a reason; nothing is printed and nothing waits.

// Every port of other programs and devices that we can send to or receive from.
std::vector<TMidiPortInfo> ListMidiPorts();

// Opens our output and connects it to `destination`: a port's full name, or a part of it that
// only one port taking notes has. Null with `whyNot` set ("no MIDI output port named ...")
// when that cannot be done. `channel` 1..16.
std::unique_ptr<TMidiOutputPort> OpenMidiOutput(const std::string& destination, int channel,
                                                std::string& whyNot);

// Opens our input and connects `source` to it: a port's full name, or a part of it that only one
// port sending notes has. Null with `whyNot` set when that cannot be done.
std::unique_ptr<TMidiInputPort> OpenMidiInput(const std::string& source,
                                              TMidiInputPort::THandler handler,
                                              std::string& whyNot);
