/*
 * Resolves a name the user gave to one listed port of the wanted direction. An exact full name
 * wins at once; otherwise the name must be a case-insensitive part of exactly one such port's
 * name. Any other outcome returns "" and explains why in `whyNot`.
 */
#include "midi/MidiPortMatch.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string MatchMidiPort(const std::vector<TMidiPortInfo>& ports, const std::string& name,
                          TMidiPortInfo::TDirection direction, std::string& whyNot) {
  const char* kind = direction == TMidiPortInfo::TDirection::Output ? "output" : "input";
  if (name.empty()) {
    whyNot = std::string("no MIDI ") + kind + " port named";
    return {};
  }
  std::vector<const TMidiPortInfo*> parts;
  const std::string wanted = Lower(name);
  for (const TMidiPortInfo& port : ports) {
    if (port.Direction != direction) continue;
    // An exact, case-sensitive match returns at once, even when other ports also contain the name.
    if (port.Name == name) return port.Name;
    if (Lower(port.Name).find(wanted) != std::string::npos) parts.push_back(&port);
  }
  // Two or more partial matches are ambiguous: "drum" found in two port names gives the "names 2
  // ... ports" message.
  if (parts.size() == 1) return parts.front()->Name;
  whyNot = parts.empty() ? std::string("no MIDI ") + kind + " port \"" + name + "\""
                         : std::string("\"") + name + "\" names " + std::to_string(parts.size()) +
                               " MIDI " + kind + " ports; give more of the name";
  return {};
}
