#include "audio/AudioStartup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "audio/ScriptedPrompt.h"
#include "engine/AudioEngine.h"
#include "settings/SettingsStore.h"

namespace {

// Each test has a settings store of its own.
class AudioStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ConfigDir.isValid());
    qputenv("RUXBEAT_CONFIG_DIR", ConfigDir.path().toLocal8Bit());
  }
  void TearDown() override {
    TAudioEngine::Instance().Free();
    qputenv("RUXBEAT_AUDIO_DEVICE", "null");
    qunsetenv("RUXBEAT_CONFIG_DIR");
  }
  QTemporaryDir ConfigDir;
};

TEST_F(AudioStartupTest, OpensTheOutputNamedByTheEnvironment) {
  qputenv("RUXBEAT_AUDIO_DEVICE", "null");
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
      {"no-such-device", false, 23, ""},  // no device of that name
      {"9999", false, 23, ""},            // no device of that index
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Device);
    qputenv("RUXBEAT_AUDIO_DEVICE", c.Device);
    if (c.AlreadyOpen) {
      ASSERT_TRUE(TAudioEngine::Instance().Init("null"));
    }
    TScriptedPrompt prompt;
    EXPECT_FALSE(InitAudio());
    const auto questions = prompt.Questions();
    ASSERT_EQ(1u, questions.size());
    std::string expected = "Failed to initialize audio engine!\r\n" + c.Reason +
                           "( Error code: " + std::to_string(c.Code) + " )";
    // Naming a device that is not there earns a hint where to find the names.
    if (c.Code == 23)
      expected += std::string("\r\nNo output device matches \"") + c.Device +
                  "\" uniquely; \"ruxbeat-cli devices\" lists them.";
    EXPECT_EQ(expected, questions[0].Text);
    EXPECT_EQ(TPromptIcon::Error, questions[0].Icon);
    EXPECT_EQ(TPromptButtons::Ok, questions[0].Buttons);
    TAudioEngine::Instance().Free();
  }
}

// Without the environment variable the stored choice is opened: here a capture device, whose
// file shows that it was.
TEST_F(AudioStartupTest, OpensTheStoredOutputWhenTheEnvironmentNamesNone) {
  const std::string capture =
      (std::filesystem::path(ConfigDir.path().toStdString()) / "out.wav").string();
  WriteRegString("OutputDevice", "capture:" + capture);
  qunsetenv("RUXBEAT_AUDIO_DEVICE");
  TScriptedPrompt prompt;
  ASSERT_TRUE(InitAudio());
  EXPECT_TRUE(prompt.Questions().empty());
  TAudioEngine::Instance().Free();
  EXPECT_TRUE(std::filesystem::exists(capture));

  // The environment wins over the store.
  const std::string other = capture + ".other.wav";
  qputenv("RUXBEAT_AUDIO_DEVICE", ("capture:" + other).c_str());
  ASSERT_TRUE(InitAudio());
  TAudioEngine::Instance().Free();
  EXPECT_TRUE(std::filesystem::exists(other));
}

// A stored device that has gone (unplugged since) gives way to the system's default output;
// whether that opens depends on the machine, but the missing device is never the complaint.
TEST_F(AudioStartupTest, AStoredDeviceThatIsGoneGivesWayToTheDefault) {
  WriteRegString("OutputDevice", "no-such-device");
  qunsetenv("RUXBEAT_AUDIO_DEVICE");
  TScriptedPrompt prompt;
  if (InitAudio()) {
    EXPECT_TRUE(prompt.Questions().empty());
  } else {
    ASSERT_EQ(prompt.Questions().size(), 1u);
    EXPECT_EQ(prompt.Questions()[0].Text.find("no-such-device"), std::string::npos);
    EXPECT_NE(AudioErrorGetCode(), TAudioError::Device);
  }
}

}  // namespace
