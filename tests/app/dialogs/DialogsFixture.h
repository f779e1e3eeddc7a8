#pragma once

#include <functional>
#include <string>

#include <QTemporaryDir>

#include "audio/Prompt.h"

class TSong;

namespace dialogs_test {

// Answers prompts through a function and is the current prompt while it lives.
class TCallbackPrompt : public TPrompt {
 public:
  using TAnswer = std::function<TPromptAnswer(const std::string&, TPromptIcon, TPromptButtons)>;
  explicit TCallbackPrompt(TAnswer answer)
      : Answer(std::move(answer)), Previous(TPrompt::SetCurrent(this)) {}
  ~TCallbackPrompt() override { TPrompt::SetCurrent(Previous); }
  TCallbackPrompt(const TCallbackPrompt&) = delete;
  TCallbackPrompt& operator=(const TCallbackPrompt&) = delete;

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, TPromptButtons buttons) override {
    return Answer(text, icon, buttons);
  }

 private:
  TAnswer Answer;
  TPrompt* Previous;
};

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// A mono 32-bit float WAV: a full-scale spike, then silence, `frames` frames in all.
void WriteClick(const std::string& path, int frames = 32);

// Gives `song` one instrument "Kick" playing `sampleFile`, one pattern of 16 sixteenths at 120
// bpm with a hit on every beat, and `repeats` sequence entries of that pattern.
void MakeKickSong(TSong& song, const std::string& sampleFile, int repeats = 1);

}  // namespace dialogs_test
