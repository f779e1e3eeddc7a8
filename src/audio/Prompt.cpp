#include "audio/Prompt.h"

#include <atomic>
#include <cstdio>

namespace {

// Without a window or a script nobody can answer, so the text goes to stderr and the answer
// is the one that changes nothing.
class TStderrPrompt : public TPrompt {
 public:
  TPromptAnswer Ask(const std::string& text, TPromptIcon, TPromptButtons buttons) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return TPrompt::SafeAnswer(buttons);
  }
};

TStderrPrompt DefaultPrompt;
std::atomic<TPrompt*> CurrentPrompt{nullptr};

}  // namespace

TPromptAnswer TPrompt::SafeAnswer(TPromptButtons buttons) {
  switch (buttons) {
    case TPromptButtons::YesNo:
      return TPromptAnswer::No;
    case TPromptButtons::YesNoCancel:
    case TPromptButtons::SaveAsCancel:
      return TPromptAnswer::Cancel;
    case TPromptButtons::Ok:
      break;
  }
  return TPromptAnswer::Ok;
}

TPrompt& TPrompt::Current() {
  TPrompt* prompt = CurrentPrompt.load(std::memory_order_acquire);
  return prompt ? *prompt : DefaultPrompt;
}

TPrompt* TPrompt::SetCurrent(TPrompt* prompt) {
  TPrompt* previous = CurrentPrompt.exchange(prompt, std::memory_order_acq_rel);
  return previous;
}
