/*
 * Checks PlaceOnScreens: a window that keeps enough of itself on some screen stays where it is;
 * otherwise it is centred on the primary work area, or becomes that work area when it is larger
 * than it. With no screens the window comes back unchanged.
 */
#include <gtest/gtest.h>

#include "settings/WindowPlacement.h"

namespace {

TEST(WindowPlacementTest, WindowOffEveryScreenIsCentredOnThePrimaryWorkArea) {
  const QRect primary(0, 0, 1920, 1080);
  const QRect primaryArea(0, 0, 1920, 1040);  // a task bar below
  const QRect left(-1280, 0, 1280, 1024);     // a second screen left of the primary one
  const QList<QRect> both{primary, left};
  const QList<QRect> primaryOnly{primary};
  struct Case {
    const char* what;
    QRect window;
    QList<QRect> screens;
    QRect expected;
  };
  // Work area centre (960, 520) minus half the size: 882 / 2 = 441 and 771 / 2 = 385.
  const QRect centred(960 - 441, 520 - 385, 882, 771);
  // 20 pixels left visible at x 1900 count as off screen and are centred, while 32 pixels on both
  // axes are kept.
  const Case cases[] = {
      {"on the primary screen", QRect(100, 50, 882, 771), primaryOnly, QRect(100, 50, 882, 771)},
      {"on the left screen", QRect(-1200, 33, 882, 771), both, QRect(-1200, 33, 882, 771)},
      {"the left screen is gone", QRect(-1200, 33, 882, 771), primaryOnly, centred},
      {"far beyond the right edge", QRect(30000, 100, 882, 771), primaryOnly, centred},
      {"above the top edge", QRect(100, -2000, 882, 771), primaryOnly, centred},
      {"a sliver left of the edge", QRect(1900, 100, 882, 771), primaryOnly, centred},
      {"enough left to grab", QRect(1920 - 32, 1080 - 32, 882, 771), primaryOnly,
       QRect(1888, 1048, 882, 771)},
      {"straddling both screens", QRect(-400, 100, 882, 771), both, QRect(-400, 100, 882, 771)},
      {"too large and off screen", QRect(5000, 5000, 4000, 3000), primaryOnly, primaryArea},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceOnScreens(c.window, c.screens, primaryArea), c.expected) << c.what;
  }
}

TEST(WindowPlacementTest, WithoutScreensTheWindowStaysPut) {
  const QRect window(30000, 30000, 882, 771);
  // An empty screen list and a null work area leave nothing to place the window on.
  EXPECT_EQ(PlaceOnScreens(window, {}, QRect()), window);
}

}  // namespace
