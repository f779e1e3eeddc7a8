#pragma once

#include <functional>
#include <string>

#include "audio/Prompt.h"

// Questions asked on a worker thread (an export's overwrite question) are answered on the UI
// thread by the prompt that was current when this one was installed. While it lives it is the
// current prompt; destroying it restores the previous one.
//
// The asking thread waits for the answer, so the UI thread must keep its event loop running
// and never wait for a thread that may ask.
class TUiThreadPrompt : public TPrompt {
 public:
  TUiThreadPrompt();
  ~TUiThreadPrompt() override;
  TUiThreadPrompt(const TUiThreadPrompt&) = delete;
  TUiThreadPrompt& operator=(const TUiThreadPrompt&) = delete;

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, TPromptButtons buttons) override;

  // Runs `ask` on the UI thread and returns its answer: at once when called there, otherwise
  // posted to the UI thread while the caller waits. With no application nobody can answer,
  // and the answer is the safe one for `buttons`.
  static TPromptAnswer OnUiThread(const std::function<TPromptAnswer()>& ask,
                                  TPromptButtons buttons);

 private:
  TPrompt& Inner;
  TPrompt* Previous;
};
