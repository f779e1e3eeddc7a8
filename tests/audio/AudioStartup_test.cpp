#include "audio/AudioStartup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/ScriptedPrompt.h"
#include "engine/AudioEngine.h"

namespace {

class AudioStartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TAudioEngine::Instance().Free();
    ::setenv("RUXBEAT_AUDIO_DEVICE", "null", 1);
  }
};

TEST_F(AudioStartupTest, OpensTheOutputNamedByTheEnvironment) {
  ::setenv("RUXBEAT_AUDIO_DEVICE", "null", 1);
  TScriptedPrompt prompt;
  ASSERT_TRUE(InitAudio());
  EXPECT_TRUE(TAudioEngine::Instance().IsOpen());
  EXPECT_FALSE(HardwareMixing);
  EXPECT_TRUE(prompt.Questions().empty());
}

TEST_F(AudioStartupTest, FailureShowsTheErrorWithItsCode) {
  struct TCase {
    const char* Device;
    bool AlreadyOpen;
    int Code;
    std::string Reason;  // the line between the text and the code, if any
  };
  const TCase cases[] = {
      {"null", true, 14, ""},  // the output is already open
      {"capture:/nonexistent-ruxbeat-dir/out.wav", false, 37,
       "Cannot create file /nonexistent-ruxbeat-dir/out.wav: No such file or directory\r\n"},
      {"no-such-device", false, 3, ""},  // no such driver
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Device);
    ::setenv("RUXBEAT_AUDIO_DEVICE", c.Device, 1);
    if (c.AlreadyOpen) {
      ASSERT_TRUE(TAudioEngine::Instance().Init("null"));
    }
    TScriptedPrompt prompt;
    EXPECT_FALSE(InitAudio());
    const auto questions = prompt.Questions();
    ASSERT_EQ(1u, questions.size());
    EXPECT_EQ("Failed to initialize audio engine!\r\n" + c.Reason +
                  "( Error code: " + std::to_string(c.Code) + " )",
              questions[0].Text);
    EXPECT_EQ(TPromptIcon::Error, questions[0].Icon);
    EXPECT_EQ(TPromptButtons::Ok, questions[0].Buttons);
    TAudioEngine::Instance().Free();
  }
}

}  // namespace
