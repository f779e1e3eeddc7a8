#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "audio/Prompt.h"

// Answers prompts from a script and records what was asked. While it lives it is the current
// prompt; destroying it restores the previous one. When the script runs out it gives the safe
// answer (Ok / No / Cancel), as the default prompt would.
class TScriptedPrompt : public TPrompt {
 public:
  struct TQuestion {
    std::string Text;
    TPromptIcon Icon;
    TPromptButtons Buttons;
  };

  explicit TScriptedPrompt(std::deque<TPromptAnswer> answers = {})
      : Answers(std::move(answers)), Previous(TPrompt::SetCurrent(this)) {}
  ~TScriptedPrompt() override { TPrompt::SetCurrent(Previous); }
  TScriptedPrompt(const TScriptedPrompt&) = delete;
  TScriptedPrompt& operator=(const TScriptedPrompt&) = delete;

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, TPromptButtons buttons) override {
    std::lock_guard lock(Mutex);
    Asked.push_back({text, icon, buttons});
    if (!Answers.empty()) {
      const TPromptAnswer answer = Answers.front();
      Answers.pop_front();
      return answer;
    }
    return TPrompt::SafeAnswer(buttons);
  }

  void Push(TPromptAnswer answer) {
    std::lock_guard lock(Mutex);
    Answers.push_back(answer);
  }
  // Everything asked so far, oldest first.
  std::vector<TQuestion> Questions() const {
    std::lock_guard lock(Mutex);
    return Asked;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TQuestion& q : Questions()) texts.push_back(q.Text);
    return texts;
  }
  int Unanswered() const {
    std::lock_guard lock(Mutex);
    return static_cast<int>(Answers.size());
  }

 private:
  mutable std::mutex Mutex;
  std::deque<TPromptAnswer> Answers;
  std::vector<TQuestion> Asked;
  TPrompt* Previous;
};
