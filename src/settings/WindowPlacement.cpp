/*
 * Keeps a stored window where it is when enough of it shows on a screen, and otherwise centres it,
 * shrunk to fit, on the primary work area.
 */
#include "settings/WindowPlacement.h"

#include <algorithm>

#include "settings/SettingsType.h"

QRect PlaceOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primaryArea) {
  if (screens.isEmpty() || primaryArea.isEmpty()) return window;
  for (const QRect& screen : screens) {
    const QRect visible = window.intersected(screen);
    // A window smaller than the minimum needs only its full size visible; a zero-sized one never
    // counts as visible.
    if (visible.width() >= std::min(MinVisibleWindowPart, window.width()) &&
        visible.height() >= std::min(MinVisibleWindowPart, window.height()) && !visible.isEmpty())
      return window;
  }
  const int width = std::min(window.width(), primaryArea.width());
  const int height = std::min(window.height(), primaryArea.height());
  return QRect(CentredOrigin(primaryArea.x(), primaryArea.width(), width),
               CentredOrigin(primaryArea.y(), primaryArea.height(), height), width, height);
}
