// The JACK output without a server (here: none of that name): a clear reason, no noise, and
// the engine free to open another output.
#include "engine/JackOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/AudioEngine.h"

namespace {

TEST(JackOutputTest, WithoutAServerItFailsQuietlyWithItsReason) {
  ::setenv("JACK_DEFAULT_SERVER", "ruxbeat-no-such-server", 1);
  TAudioEngine& engine = TAudioEngine::Instance();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (const std::string choice : {"jack", "jack:system"}) {
    EXPECT_FALSE(engine.Init(choice)) << choice;
    EXPECT_EQ(AudioErrorGetCode(), TAudioError::Driver) << choice;
    EXPECT_EQ(engine.OutputErrorText(), "no JACK server is running") << choice;
    EXPECT_FALSE(engine.IsOpen());
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(engine.Init("null"));
  engine.Free();
}

}  // namespace
