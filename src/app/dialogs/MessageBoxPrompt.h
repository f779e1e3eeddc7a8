#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMessageBox>
#include <QPointer>

#include "audio/Prompt.h"

class QWidget;

// The program's questions and messages as message boxes: title "Ruxbeat", the icon of the
// kind, Yes as the default button and No or Cancel as the one Escape presses. The text is
// shown as plain text, so a song or file name can never turn into markup.
//
// A box is owned by the UI thread: asked from another thread, the question is carried over
// to the UI thread and the asking thread waits for the answer.
class TMessageBoxPrompt : public TPrompt {
 public:
  // Stands in for the user: gets the finished box and returns the button it presses. Used
  // instead of showing the box modally, so tests can answer without a nested event loop.
  using TResponder = std::function<QMessageBox::StandardButton(QMessageBox& box)>;

  // `parent` (usually the main window) owns the boxes unless a modal window is up, which
  // then does so itself.
  explicit TMessageBoxPrompt(QWidget* parent = nullptr);

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, TPromptButtons buttons) override;

  // The prompt exists before the main window (start-up may have to report a failure), which
  // becomes the boxes' owner once it is made.
  void SetParent(QWidget* parent) { Parent = parent; }
  void SetResponder(TResponder responder) { Responder = std::move(responder); }

  // The box Ask shows, not yet shown.
  static std::unique_ptr<QMessageBox> MakeBox(const std::string& text, TPromptIcon icon,
                                              TPromptButtons buttons, QWidget* parent);
  // The answer a pressed button gives for `buttons`; the safe answer for any other button.
  static TPromptAnswer AnswerOf(QMessageBox::StandardButton pressed, TPromptButtons buttons);

 private:
  TPromptAnswer AskHere(const std::string& text, TPromptIcon icon, TPromptButtons buttons);

  QPointer<QWidget> Parent;
  TResponder Responder;
};
