// The settings' MIDI output where there is no MIDI system (a JACK server nobody runs): a port
// gives a warning and no MIDI, no port gives nothing at all.
#include "audio/MidiStartup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "midi/MidiOut.h"

namespace {

TEST(MidiStartupTest, AStoredPortThatIsNotThereGivesAWarningAndNoMidi) {
  ::setenv("JACK_DEFAULT_SERVER", "ruxbeat-no-such-server", 1);
  EXPECT_EQ(ApplyMidiOutput("Drum Module", 10), "MIDI output off: no JACK server is running");
  EXPECT_FALSE(TMidiOut::Instance().IsOpen());
  EXPECT_EQ(ApplyMidiOutput("", 10), "");
  EXPECT_FALSE(TMidiOut::Instance().IsOpen());
}

}  // namespace
