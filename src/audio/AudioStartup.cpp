#include "audio/AudioStartup.h"

#include <cstdlib>

#include "audio/Prompt.h"
#include "engine/AudioEngine.h"
#include "settings/SettingsStore.h"

bool HardwareMixing = false;

bool InitAudio() {
  constexpr int Rate = 44100;
  TAudioEngine& engine = TAudioEngine::Instance();
  const char* fromEnvironment = std::getenv("RUXBEAT_AUDIO_DEVICE");
  const std::string device =
      fromEnvironment ? std::string(fromEnvironment) : ReadRegString("OutputDevice", "");
  bool opened = engine.Init(device, Rate);
  // A stored device may have been unplugged since it was chosen; the program still starts.
  if (!opened && !fromEnvironment && AudioErrorGetCode() == TAudioError::Device)
    opened = engine.Init("", Rate);
  if (!opened) {
    const bool unknown = AudioErrorGetCode() == TAudioError::Device;
    ShowAudioError("Failed to initialize audio engine!",
                   unknown ? "No output device matches \"" + device +
                                 "\" uniquely; \"ruxbeat-cli devices\" lists them."
                           : std::string());
    return false;
  }
  HardwareMixing = engine.FreeHardwareSamples() > 0;
  return true;
}

void ShowAudioError(const std::string& text, const std::string& hint) {
  const int code = static_cast<int>(AudioErrorGetCode());
  std::string message = text + "\r\n( Error code: " + std::to_string(code) + " )";
  if (!hint.empty()) message += "\r\n" + hint;
  TPrompt::Current().Ask(message, TPromptIcon::Error, TPromptButtons::Ok);
}
