#include "audio/AudioStartup.h"

#include "audio/Prompt.h"
#include "engine/AudioEngine.h"

bool HardwareMixing = false;

bool InitAudio() {
  TAudioEngine& engine = TAudioEngine::Instance();
  if (!engine.Init(TAudioEngine::DeviceSpecFromEnvironment(), 44100)) {
    ShowAudioError("Failed to initialize audio engine!");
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
