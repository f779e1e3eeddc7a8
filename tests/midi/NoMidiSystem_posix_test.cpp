// Without a MIDI system (here: no JACK server of that name) MIDI is simply off.
#include "midi/MidiSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "midi/MidiOut.h"

namespace {

// SetUp points JACK at a server name that does not exist, overwriting any set value, so no call in
// the test finds a server.
class NoMidiSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("JACK_DEFAULT_SERVER", "ruxbeat-no-such-server", 1); }
};

TEST_F(NoMidiSystemTest, ListsNothingOpensNothingAndSaysNothing) {
  // Capturing both streams first lets the last checks prove that listing, opening, playing and
  // closing printed nothing.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ListMidiPorts().empty());
  std::string whyNot;
  EXPECT_EQ(OpenMidiOutput("module", 10, whyNot), nullptr);
  EXPECT_EQ(whyNot, "no JACK server is running");

  TMidiOut& out = TMidiOut::Instance();
  EXPECT_EQ(out.Open("module", 10), "MIDI output off: no JACK server is running");
  EXPECT_FALSE(out.IsOpen());
  // Hit, AllNotesOff and Close on an output that never opened do nothing and print nothing.
  out.Hit(36, 100, TClock::now());
  out.AllNotesOff(TClock::now());
  out.Close();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
