#include "app/window/DialogLaunchers.h"

// Temporary: replaced by the dialogs themselves when they are merged.
void ShowOptionsDialog(QWidget*) {}
void ShowAboutDialog(QWidget*) {}
