#pragma once

#include <string>

// Opens the MIDI output the settings name (port and channel), or closes it when they name none;
// nothing happens when they name the output already open. "" when that worked, else a one-line
// warning for the user ("MIDI output off: no MIDI output port ..."): the program goes on
// without MIDI, never fails for it.
std::string ApplyMidiOutput(const std::string& port, int channel);
