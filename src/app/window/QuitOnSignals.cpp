#include "app/window/QuitOnSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include "audio/Prompt.h"

// POSIX signals through a pipe; Windows has no such signals to handle here.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
int PipeEnds[2] = {-1, -1};
struct sigaction Previous[std::size(QuitSignals)];

void MarkPipe(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(PipeEnds[1], &byte, 1);
  errno = saved;
}

// The read end of a pipe the handlers mark, or -1.
int InstallHandlers() {
  if (::pipe2(PipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = MarkPipe;
  // A second signal finds the default action again: it ends a program that does not.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(QuitSignals); ++i)
    sigaction(QuitSignals[i], &action, &Previous[i]);
  return PipeEnds[0];
}

void RemoveHandlers() {
  if (PipeEnds[0] < 0) return;
  for (std::size_t i = 0; i < std::size(QuitSignals); ++i)
    sigaction(QuitSignals[i], &Previous[i], nullptr);
  ::close(PipeEnds[0]);
  ::close(PipeEnds[1]);
  PipeEnds[0] = PipeEnds[1] = -1;
}

void Drain(int descriptor) {
  char bytes[16];
  while (::read(descriptor, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace
#else
namespace {
int InstallHandlers() {
  return -1;
}
void RemoveHandlers() {}
void Drain(int) {}
}  // namespace
#endif

// Answers every question with the choice that asks nothing further: "No" to saving changes.
class TQuitOnSignals::TSilentPrompt : public TPrompt {
 public:
  TPromptAnswer Ask(const std::string&, TPromptIcon, TPromptButtons buttons) override {
    return buttons == TPromptButtons::Ok ? TPromptAnswer::Ok : TPromptAnswer::No;
  }
};

TQuitOnSignals::TQuitOnSignals(std::function<void()> quit)
    : Quit(quit ? std::move(quit) : [] { QCoreApplication::quit(); }) {
  const int descriptor = InstallHandlers();
  if (descriptor < 0) return;
  Notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, [this] { Received(); });
}

TQuitOnSignals::~TQuitOnSignals() {
  delete Notifier;
  RemoveHandlers();
  if (Silent && &TPrompt::Current() == Silent.get()) TPrompt::SetCurrent(nullptr);
}

void TQuitOnSignals::Watch(QWidget& window, std::function<void()> beforeClose) {
  Window = &window;
  BeforeClose = std::move(beforeClose);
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

void TQuitOnSignals::Received() {
  Drain(static_cast<int>(Notifier->socket()));
  CloseWithoutQuestions();
}

void TQuitOnSignals::CloseWithoutQuestions() {
  if (Closing) return;
  Closing = true;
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
