#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>

#include "SettingsFixture.h"

namespace {

TEST(WorkAreaTest, CentredOriginTruncatesEachHalf) {
  struct Case {
    int start, extent, size, expected;
  };
  const Case cases[] = {
      {0, 1920, 882, 519},   // the default window on a full-HD work area
      {0, 1080, 771, 155},   // odd size
      {0, 1367, 883, 242},   // odd area and odd size
      {40, 1000, 500, 290},  // area beside a task bar on the left
      {0, 800, 882, -41},    // a window wider than the area starts left of it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredOrigin(c.start, c.extent, c.size), c.expected)
        << c.start << " " << c.extent << " " << c.size;
  }
}

// The order matters: the first test runs before any GUI application exists in this process.
TEST(WorkAreaTest, WithoutScreenTheFallbackAreaIsUsed) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(SettingsWorkArea(), QRect(0, 0, 1920, 1080));
}

using WorkAreaStoreTest = SettingsFixture;

TEST_F(WorkAreaStoreTest, WithScreenTheWindowCentresOnItsWorkArea) {
  int argc = 1;
  char name[] = "WorkArea_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);  // offscreen platform: one screen
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(SettingsWorkArea(), area);

  LoadSettings();
  EXPECT_EQ(Settings.Left, area.x() + area.width() / 2 - 882 / 2);
  EXPECT_EQ(Settings.Top, area.y() + area.height() / 2 - 771 / 2);
}

}  // namespace
