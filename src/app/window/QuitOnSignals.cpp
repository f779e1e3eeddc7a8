#include "app/window/QuitOnSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QWidget>

#include "audio/Prompt.h"

// Answers every question with the choice that asks nothing further: "No" to saving changes.
class TQuitOnSignals::TSilentPrompt : public TPrompt {
 public:
  TPromptAnswer Ask(const std::string&, TPromptIcon, TPromptButtons buttons) override {
    return buttons == TPromptButtons::Ok ? TPromptAnswer::Ok : TPromptAnswer::No;
  }
};

TQuitOnSignals::TQuitOnSignals(std::function<void()> quit)
    : Quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); }) {
  StartWatching();
}

TQuitOnSignals::~TQuitOnSignals() {
  StopWatching();
  KeepLeftovers({});
  if (Silent && &TPrompt::Current() == Silent.get()) TPrompt::SetCurrent(nullptr);
}

void TQuitOnSignals::Watch(QWidget& window, std::function<void()> beforeClose,
                           TLeftovers leftovers) {
  Window = &window;
  BeforeClose = std::move(beforeClose);
  Leftovers = std::move(leftovers);
  NoteLeftovers();
  if (!Closing) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (Window && BeforeClose) BeforeClose();
        if (Window) Window->close();
        Quit();
      },
      Qt::QueuedConnection);
}

void TQuitOnSignals::CloseWithoutQuestions() {
  if (Closing) return;
  Closing = true;
  // The files may have changed since Watch (a recovered snapshot's lock taken over).
  NoteLeftovers();
  Silent = std::make_unique<TSilentPrompt>();
  TPrompt::SetCurrent(Silent.get());
  // Open dialogs are dismissed as by Cancel; their loops end once this returns.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
      dialog->reject();
  if (Window && BeforeClose) BeforeClose();
  if (Window) Window->close();
  Quit();
}

void TQuitOnSignals::NoteLeftovers() {
  KeepLeftovers(Leftovers ? Leftovers() : std::vector<std::string>());
}
