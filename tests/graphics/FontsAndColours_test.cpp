/*
 * Checks font and colour helpers. Face names must resolve to the expected families at exact pixel
 * sizes, and point sizes must convert to pixels at 96 dpi. Stored colour values must map to QColor
 * with red in the lowest byte and round-trip. Values with a nonzero top byte must be flagged and
 * drawn with a substitute.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "graphics/ColorRef.h"
#include "graphics/Fonts.h"

namespace {

TEST(Fonts, FacesResolveToTheirMetricCompatibleFontsAtTheirPixelSizes) {
  struct Case {
    const char* face;
    int pixels;
    const char* family;
  };
  const Case cases[] = {
      {"Arial", 11, "Liberation Sans"},
      {"Arial", 13, "Liberation Sans"},
      {"Arial Narrow", 9, "Liberation Sans Narrow"},
      {"Tahoma", 11, "Tahoma"},
  };
  // Every case needs RegisterFonts to succeed first; the message names the package to install when
  // Tahoma is absent.
  ASSERT_TRUE(RegisterFonts()) << "Tahoma missing: install fonts-wine";
  for (const Case& c : cases) {
    const QFont font = MakeFont(c.face, c.pixels);
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), c.family) << c.face;
    EXPECT_EQ(info.pixelSize(), c.pixels) << c.face;
  }
  EXPECT_TRUE(QFontInfo(MakeFont("Tahoma", 11, true)).bold());
}

TEST(Fonts, PointsBecomePixelsOnA96DpiScreen) {
  // Pixels are points times 96 / 72, rounded: 7 gives 9.33, so 9; 8 gives 10.67, so 11; 0 stays 0.
  const std::pair<int, int> cases[] = {{7, 9}, {8, 11}, {9, 12}, {10, 13}, {12, 16}, {0, 0}};
  for (const auto& [points, pixels] : cases) EXPECT_EQ(PointsToPixels(points), pixels) << points;
}

TEST(ColorFromColorRef, RedIsTheLowestByte) {
  struct Case {
    std::uint32_t stored;
    QColor drawn;
  };
  // 0x00123456 is red 0x56, green 0x34, blue 0x12; converting back must give the stored value
  // again.
  const Case cases[] = {
      {0x000000FF, QColor(255, 0, 0)}, {0x0000FF00, QColor(0, 255, 0)},
      {0x00FF0000, QColor(0, 0, 255)}, {0x00123456, QColor(0x56, 0x34, 0x12)},
      {0x00000000, QColor(0, 0, 0)},   {0x00FFFFFF, QColor(255, 255, 255)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorFromColorRef(c.stored), c.drawn) << std::hex << c.stored;
    EXPECT_EQ(ColorRefFromColor(c.drawn), c.stored) << std::hex << c.stored;
  }
}

TEST(ColorFromColorRef, FlaggedValuesAreDrawnWithASubstitute) {
  struct Case {
    std::uint32_t stored;
    QColor drawn;
  };
  // Every value here has a nonzero top byte; those with no known substitute draw black, and the
  // plain 0x00FFFFFF is not flagged.
  const Case cases[] = {
      {0xFF00000F, QColor(240, 240, 240)},     // button face
      {0xFF000005, QColor(255, 255, 255)},     // window
      {0x8000000D, QColor(0x33, 0x99, 0xFF)},  // highlight
      {0xFF0000FF, QColor(0, 0, 0)},           // no such system colour
      {0x20000000, QColor(0, 0, 0)},           // the colour box's "default"
      {0x1FFFFFFF, QColor(0, 0, 0)},           // "none"
      {0x010000FF, QColor(0, 0, 0)},           // a palette index is no RGB value either
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(IsFlaggedColorRef(c.stored));
    EXPECT_EQ(ColorFromColorRef(c.stored), c.drawn) << std::hex << c.stored;
  }
  EXPECT_FALSE(IsFlaggedColorRef(0x00FFFFFF));
}

}  // namespace
