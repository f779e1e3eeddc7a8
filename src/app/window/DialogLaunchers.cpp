/*
 * Each function builds its dialog on the stack, runs it through the current runner and drops it on
 * return.
 */
#include "app/window/DialogLaunchers.h"

#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_AboutForm.h"
#include "app/dialogs/RX_OptionsForm.h"

void ShowOptionsDialog(QWidget* parent) {
  TRX_OptionsForm form(parent);
  TDialogRunner::Current().Run(form);
}

void ShowAboutDialog(QWidget* parent) {
  TRX_AboutForm form(parent);
  TDialogRunner::Current().Run(form);
}
