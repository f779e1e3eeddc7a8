#pragma once

#include <QIcon>

// The program's icon, the one the desktop shows for it in menus and file managers, in every
// size the desktop's icon theme has it: built into the program, so its windows show it however
// they were started.
class TApplicationIcon {
 public:
  static QIcon Icon();
  // The id the desktop knows the program by (its desktop entry, metadata and icon names).
  static const char* DesktopId();
};
