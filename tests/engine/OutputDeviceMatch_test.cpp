#include "engine/OutputDeviceMatch.h"

#include <gtest/gtest.h>

namespace {

using TResult = TOutputDeviceMatch::TResult;

// A list as a machine with a sound card, a sound server and JACK's ALSA bridge might give it:
// indexes with gaps (input-only devices are not listed), one name under two host APIs.
const std::vector<TOutputDevice> Devices = {
    {0, "ALSA", "HDA Intel PCH: ALC892 Analog (hw:0,0)", 2, 0.0058, false},
    {3, "ALSA", "HDA Intel PCH: HDMI 0 (hw:0,3)", 8, 0.0058, false},
    {7, "ALSA", "pulse", 32, 0.0087, false},
    {9, "ALSA", "default", 32, 0.0087, true},
    {11, "JACK Audio Connection Kit", "system", 2, 0.0053, false},
    {12, "OSS", "system", 2, 0.0100, false},
};

TEST(OutputDeviceMatchTest, NamesAnIndexANameOrAUniquePartOfOne) {
  struct TCase {
    const char* Wanted;
    TResult Result;
    int Index;
  };
  const TCase cases[] = {
      {"9", TResult::Found, 9},               // an index from the list
      {"1", TResult::Unknown, -1},            // an index the list does not hold
      {"-1", TResult::Unknown, -1},           //
      {"pulse", TResult::Found, 7},           // a whole name
      {"default", TResult::Found, 9},         //
      {"ALC892", TResult::Found, 0},          // a part of one name
      {"hdmi", TResult::Found, 3},            // in any case
      {"HDA Intel", TResult::Ambiguous, -1},  // a part of two names
      {"system", TResult::Ambiguous, -1},     // one name under two host APIs
      {"Focusrite", TResult::Unknown, -1},    // nowhere
      {"", TResult::Unknown, -1},             // nothing asked
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Wanted);
    const TOutputDeviceMatch match = MatchOutputDevice(Devices, c.Wanted);
    EXPECT_EQ(match.Result, c.Result);
    EXPECT_EQ(match.Index, c.Index);
  }
}

// A whole name is taken even when it is also part of a longer one.
TEST(OutputDeviceMatchTest, AWholeNameWinsOverLongerNamesHoldingIt) {
  const std::vector<TOutputDevice> devices = {
      {0, "ALSA", "pulse", 32, 0.0087, false},
      {1, "ALSA", "pulse (monitor)", 2, 0.0087, false},
  };
  EXPECT_EQ(MatchOutputDevice(devices, "pulse").Index, 0);
  EXPECT_EQ(MatchOutputDevice(devices, "puls").Result, TResult::Ambiguous);
  EXPECT_EQ(MatchOutputDevice(devices, "monitor").Index, 1);
}

}  // namespace
