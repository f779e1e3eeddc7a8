#include <QFontDatabase>

#include "graphics/Fonts.h"

// Windows has the three faces itself (Wine too: its own Tahoma, and Arial through its font
// replacements): nothing is registered and no name is changed.
bool RegisterFonts() {
  return QFontDatabase::hasFamily("Tahoma");
}

QString ResolveFamily(const QString& family) {
  return family;
}
