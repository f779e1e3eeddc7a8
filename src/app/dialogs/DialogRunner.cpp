/*
 * Chooses how modal dialogs run: a global pointer holds the current runner, and Current() falls
 * back to a static exec() runner when it is null. A scripted runner installs itself when built and
 * puts back the previous one when destroyed. It shows the dialog, runs its script, then closes the
 * dialog with the script's answer.
 */
#include "app/dialogs/DialogRunner.h"

#include <QDialog>

namespace {

class TExecRunner : public TDialogRunner {
 public:
  bool Run(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }
};

TDialogRunner* CurrentRunner = nullptr;

}  // namespace

TDialogRunner& TDialogRunner::Current() {
  static TExecRunner execRunner;
  return CurrentRunner ? *CurrentRunner : execRunner;
}

TDialogRunner* TDialogRunner::SetCurrent(TDialogRunner* runner) {
  TDialogRunner* previous = CurrentRunner;
  CurrentRunner = runner;
  return previous;
}

// Previous is taken during construction, so nested runners each restore the one before them when
// destroyed in reverse order.
TScriptedDialogRunner::TScriptedDialogRunner(TScript script)
    : Script(std::move(script)), Previous(TDialogRunner::SetCurrent(this)) {}

TScriptedDialogRunner::~TScriptedDialogRunner() {
  TDialogRunner::SetCurrent(Previous);
}

bool TScriptedDialogRunner::Run(QDialog& dialog) {
  ++RunCount;
  // The dialog is shown as exec() would show it, so its show handlers run before the script.
  dialog.show();
  const bool ok = Script(dialog);
  // Closes the dialog shown above, with a result code that matches the returned value.
  dialog.done(ok ? QDialog::Accepted : QDialog::Rejected);
  return ok;
}
