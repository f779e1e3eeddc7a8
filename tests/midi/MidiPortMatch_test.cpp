/*
 * Checks MatchMidiPort against four fixed ports: a request takes a full name or a part, in any
 * letter case, of exactly one port of the asked direction, and anything else gives an empty result
 * with a reason.
 */
#include "midi/MidiPortMatch.h"

#include <gtest/gtest.h>

namespace {

using TDirection = TMidiPortInfo::TDirection;

// The Drum Module pair shares a name part across directions, and "MIDI" occurs in two output
// names.
const std::vector<TMidiPortInfo> Ports = {
    {"a2j:Drum Module [20] (playback): MIDI 1", "JACK", TDirection::Output},
    {"a2j:Drum Module [20] (capture): MIDI 1", "JACK", TDirection::Input},
    {"fluidsynth:midi_00", "JACK", TDirection::Output},
    {"Pads:out", "JACK", TDirection::Input},
};

struct TCase {
  const char* Asked;
  TDirection Direction;
  const char* Found;  // "" when refused
};

TEST(MidiPortMatchTest, TakesAFullNameOrAUniquePartOfThePortsOfThatDirection) {
  const TCase cases[] = {
      {"fluidsynth:midi_00", TDirection::Output, "fluidsynth:midi_00"},
      {"FLUID", TDirection::Output, "fluidsynth:midi_00"},
      // "Drum Module" names one port of each direction: the direction decides.
      {"drum module", TDirection::Output, "a2j:Drum Module [20] (playback): MIDI 1"},
      {"drum module", TDirection::Input, "a2j:Drum Module [20] (capture): MIDI 1"},
      {"pads", TDirection::Output, ""},  // an input only
      {"MIDI", TDirection::Output, ""},  // two outputs
      {"gone", TDirection::Output, ""},
      {"", TDirection::Output, ""},
  };
  for (const TCase& c : cases) {
    std::string whyNot;
    EXPECT_EQ(MatchMidiPort(Ports, c.Asked, c.Direction, whyNot), c.Found) << c.Asked;
    // A reason is written exactly when no port is returned, and stays empty on a match.
    EXPECT_EQ(whyNot.empty(), *c.Found != '\0') << c.Asked << ": " << whyNot;
  }
}

}  // namespace
