#pragma once

class QWidget;

// The options dialog and the About box, each created for one showing and destroyed after.
void ShowOptionsDialog(QWidget* parent);
void ShowAboutDialog(QWidget* parent);
