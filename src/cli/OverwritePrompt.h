#pragma once

#include <functional>
#include <string>

#include "audio/Prompt.h"

// The questions of the exporting commands, installed as the current prompt while it lives.
// The overwrite question: --force answers Yes; a terminal asks the user; anything else cannot be
// asked and keeps the file. Other messages are printed and get the safe answer.
class TOverwritePrompt : public TPrompt {
 public:
  // `beforeAsking` runs before anything is printed (a progress line is cleared, say).
  TOverwritePrompt(bool force, bool interactive, std::function<void()> beforeAsking = {});
  ~TOverwritePrompt() override;
  TOverwritePrompt(const TOverwritePrompt&) = delete;
  TOverwritePrompt& operator=(const TOverwritePrompt&) = delete;

  TPromptAnswer Ask(const std::string& question, TPromptIcon, TPromptButtons buttons) override;

 private:
  bool Force;
  bool Interactive;
  std::function<void()> BeforeAsking;
  TPrompt* Previous;
};
