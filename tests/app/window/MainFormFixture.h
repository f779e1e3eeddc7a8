#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QTemporaryDir>

#include "app/window/MainForm.h"
#include "audio/Prompt.h"

// Answers every question with a scripted answer (the safe one by default) and records it.
class TRecordingPrompt : public TPrompt {
 public:
  TPromptAnswer Ask(const std::string& text, TPromptIcon, TPromptButtons buttons) override {
    Asked.push_back(text);
    return Answer.value_or(SafeAnswer(buttons));
  }
  std::vector<std::string> Asked;
  std::optional<TPromptAnswer> Answer;
};

// A main window on the null audio output, with its own settings store and a prompt that
// answers from a script, so no test ever waits for a person.
class MainFormFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a window on `songFile` (a new song when none), shown at `clientSize`.
  TRX_MainForm& Open(const std::optional<std::string>& songFile = std::nullopt,
                     QSize clientSize = {1200, 800});
  QAction& ActionOf(const char* name) const;
  // The names of the actions triggered while `run` ran, in order.
  std::vector<std::string> Triggered(const std::function<void()>& run) const;
  // Sends one key press and release to the window (shortcuts included).
  void Press(QKeyCombination key) const;

  QTemporaryDir ConfigDir;
  TRecordingPrompt Prompt;
  TPrompt* PreviousPrompt = nullptr;
  std::unique_ptr<TRX_MainForm> Window;
};
