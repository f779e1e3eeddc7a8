/*
 * Routes every question to the UI thread. On that thread the wrapped prompt answers directly; from
 * another thread the call is queued to the application object and the caller blocks until the
 * answer is written back.
 */
#include "app/dialogs/UiThreadPrompt.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

// Inner is initialised first, so it refers to the earlier prompt and never to this one.
TUiThreadPrompt::TUiThreadPrompt()
    : Inner(TPrompt::Current()), Previous(TPrompt::SetCurrent(this)) {}

TUiThreadPrompt::~TUiThreadPrompt() {
  TPrompt::SetCurrent(Previous);
}

TPromptAnswer TUiThreadPrompt::Ask(const std::string& text, TPromptIcon icon,
                                   TPromptButtons buttons) {
  return OnUiThread([&] { return Inner.Ask(text, icon, buttons); }, buttons);
}

TPromptAnswer TUiThreadPrompt::OnUiThread(const std::function<TPromptAnswer()>& ask,
                                          TPromptButtons buttons) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return TPrompt::SafeAnswer(buttons);
  if (QThread::currentThread() == app->thread()) return ask();
  // Stays the safe answer if the queued call does not run.
  TPromptAnswer answer = TPrompt::SafeAnswer(buttons);
  QMetaObject::invokeMethod(
      app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
  return answer;
}
