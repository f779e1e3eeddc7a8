#include "audio/AudioStartup.h"

#include <cstdlib>

#include "audio/Prompt.h"
#include "engine/AudioEngine.h"
#include "settings/SettingsStore.h"

bool HardwareMixing = false;

namespace {

constexpr int Rate = 44100;

}  // namespace

bool InitAudio() {
  return InitAudio(TAudioEngine::DeviceChoiceFromEnvironment());
}

bool InitAudio(const std::string& deviceChoice) {
  TAudioEngine& engine = TAudioEngine::Instance();
  const std::string stored = deviceChoice.empty() ? ReadRegString("OutputDevice", "") : "";
  const std::string device = deviceChoice.empty() ? stored : deviceChoice;
  bool opened = engine.Init(device, Rate);
  // A stored device may have been unplugged since it was chosen; the program still starts.
  if (!opened && !stored.empty() && AudioErrorGetCode() == TAudioError::Device)
    opened = engine.Init("", Rate);
  if (!opened) {
    const bool unknown = AudioErrorGetCode() == TAudioError::Device;
    // The code alone does not tell a user which file could not be created, or why.
    const std::string reason = engine.OutputErrorText();
    // An unknown JACK client comes with the names of those there are.
    const std::string hint =
        "No output device matches \"" + device + "\"" +
        (reason.empty() ? " uniquely; \"ruxbeat-cli devices\" lists them." : ": " + reason + ".");
    ShowAudioError(
        "Failed to initialize audio engine!" + (reason.empty() || unknown ? "" : "\r\n" + reason),
        unknown ? hint : std::string());
    return false;
  }
  HardwareMixing = engine.FreeHardwareSamples() > 0;
  return true;
}

bool ReopenAudio() {
  const std::string choice = TAudioEngine::DeviceChoiceFromEnvironment();
  const std::string device = choice.empty() ? ReadRegString("OutputDevice", "") : choice;
  TAudioEngine& engine = TAudioEngine::Instance();
  engine.Free();
  return engine.Init(device, Rate);
}

void ShowAudioError(const std::string& text, const std::string& hint) {
  const int code = static_cast<int>(AudioErrorGetCode());
  std::string message = text + "\r\n( Error code: " + std::to_string(code) + " )";
  if (!hint.empty()) message += "\r\n" + hint;
  TPrompt::Current().Ask(message, TPromptIcon::Error, TPromptButtons::Ok);
}
