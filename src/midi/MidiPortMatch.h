#pragma once

#include <string>
#include <vector>

#include "midi/MidiPortInfo.h"

// The port of `ports` with the given direction that `name` means: its full name, or else a part
// of the name that exactly one such port has (case does not matter). "" with `whyNot` set
// otherwise.
std::string MatchMidiPort(const std::vector<TMidiPortInfo>& ports, const std::string& name,
                          TMidiPortInfo::TDirection direction, std::string& whyNot);
