// `ruxbeat-cli midi-ports`: lists the MIDI ports of other programs and devices that songs can be
// played to (`play --midi-out`) or, later, played from.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliInvocation.h"
#include "cli/Command.h"
#include "cli/TerminalText.h"
#include "midi/MidiSystem.h"

namespace {

int MidiPorts(const TCliInvocation&) {
  const std::vector<TMidiPortInfo> ports = ListMidiPorts();
  if (ports.empty()) {
    std::printf("No MIDI ports (no JACK server is running, or it has none).\n");
    return 0;
  }
  std::size_t systemWidth = 6;  // "System"
  for (const TMidiPortInfo& p : ports) systemWidth = std::max(systemWidth, p.System.size());
  std::printf("Direction  %-*s  Name\n", static_cast<int>(systemWidth), "System");
  // The ports we can play to first.
  for (const auto direction :
       {TMidiPortInfo::TDirection::Output, TMidiPortInfo::TDirection::Input}) {
    for (const TMidiPortInfo& p : ports) {
      if (p.Direction != direction) continue;
      std::printf("%-9s  %-*s  %s\n", direction == TMidiPortInfo::TDirection::Output ? "out" : "in",
                  static_cast<int>(systemWidth), p.System.c_str(), TerminalText(p.Name).c_str());
    }
  }
  std::printf(
      "\nPlay a song to an \"out\" port with ruxbeat-cli play SONG.rx --midi-out NAME\n"
      "(the full name, or a part of it that only that port has).\n");
  return 0;
}

const TCliRegistration Registration({
    "midi-ports",
    "midi-ports",
    "Lists the MIDI ports, to play a song to one by name.",
    {},
    {},
    MidiPorts,
});

}  // namespace
