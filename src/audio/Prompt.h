#pragma once

#include <string>

enum class TPromptIcon { Information, Warning, Error, Confirmation };
// SaveAsCancel: "Save as..." (answered Yes) and Cancel.
enum class TPromptButtons { Ok, YesNo, YesNoCancel, SaveAsCancel };
enum class TPromptAnswer { Ok, Yes, No, Cancel };

// Message boxes and questions go through this interface, so that the GUI shows a dialog, the
// command line asks on its terminal, and tests answer from a script.
class TPrompt {
 public:
  virtual ~TPrompt() = default;
  virtual TPromptAnswer Ask(const std::string& text, TPromptIcon icon, TPromptButtons buttons) = 0;

  // The prompt in use: the one last installed, or one that writes the text to stderr and
  // answers Ok / No / Cancel (the safe choice) when none is.
  static TPrompt& Current();
  // The answer that changes nothing: Ok, No or Cancel. For prompts nobody can answer.
  static TPromptAnswer SafeAnswer(TPromptButtons buttons);

  // Installs `prompt` (not owned; null restores the default). Returns the previous one.
  static TPrompt* SetCurrent(TPrompt* prompt);
};
