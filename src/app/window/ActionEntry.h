#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// One command of the main window as the user sees it. `Caption` is the menu text with its access
// letter; `ToolCaption` is what a tool-bar button shows (no access letter: on a tool bar they
// would clash with each other and with the Alt shortcuts).
struct TActionEntry {
  const char* Name;
  const char* Category;
  const char* Caption;
  const char* ToolCaption;
  const char* Hint;
  QList<QKeySequence> Keys;
  bool Checkable = false;
  bool Checked = false;
};
