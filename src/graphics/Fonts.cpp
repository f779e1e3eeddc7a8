#include "graphics/Fonts.h"

QFont MakeFont(const QString& family, int pixelSize, bool bold) {
  RegisterFonts();
  QFont font(ResolveFamily(family));
  font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
  font.setBold(bold);
  return font;
}

QFont WindowFont() {
  return MakeFont("Tahoma", 11);
}

int PointsToPixels(int points) {
  // Rounded half away from zero, like the system's own point-to-pixel conversion.
  const int num = points * 96;
  return num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72);
}
