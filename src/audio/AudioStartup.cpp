#include "audio/AudioStartup.h"

#include "audio/Prompt.h"
#include "engine/AudioEngine.h"

bool HardwareMixing = false;

bool InitAudio() {
  return InitAudio(TAudioEngine::DeviceSpecFromEnvironment());
}

bool InitAudio(const std::string& deviceSpec) {
  TAudioEngine& engine = TAudioEngine::Instance();
  if (!engine.Init(deviceSpec, 44100)) {
    // The code alone does not tell a user which file could not be created, or why.
    const std::string reason = engine.OutputErrorText();
    ShowAudioError("Failed to initialize audio engine!" + (reason.empty() ? "" : "\r\n" + reason));
    return false;
  }
  HardwareMixing = engine.FreeHardwareSamples() > 0;
  return true;
}

void ShowAudioError(const std::string& text) {
  const int code = static_cast<int>(AudioErrorGetCode());
  TPrompt::Current().Ask(text + "\r\n( Error code: " + std::to_string(code) + " )",
                         TPromptIcon::Error, TPromptButtons::Ok);
}
