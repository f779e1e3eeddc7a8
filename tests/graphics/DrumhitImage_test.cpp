#include "graphics/DrumhitImage.h"

#include <gtest/gtest.h>

#include "ImageProbe.h"
#include "graphics/CellPainting.h"
#include "graphics/ColorRef.h"

namespace {

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kGray(128, 128, 128), kLime(0, 255, 0);
const QColor kRed = ColorFromColorRef(0x000000FF);  // an instrument stored as pure red
const QColor kBlue = ColorFromColorRef(0x00FF0000);

// Hit images at the size the grid uses, at the ratios of an ordinary and of a high-density
// screen. At ratio 2 every logical pixel of a flat fill or gradient row must cover its four
// device pixels alike (LogicalPixel checks), so no gradient has more rows than the image.
class DrumhitImageTest : public ::testing::TestWithParam<qreal> {
 protected:
  TDrumhitImage image;
  void SetUp() override {
    image.Width = 28;
    image.Height = 28;
    image.DevicePixelRatio = GetParam();
    image.Color = kRed;
  }
  void Single(int velocity, bool fancy) {
    image.Fancy = fancy;
    image.HasHit = true;
    image.TupletStart = -1;
    image.NumHits = 1;
    image.PatternLength = 1;
    image.Velocities[0] = velocity;
    image.Render();
  }
  void Tuplet(int patternLength, int numHits, bool fancy) {
    image.Fancy = fancy;
    image.HasHit = true;
    image.TupletStart = -1;
    image.PatternLength = patternLength;
    image.NumHits = numHits;
    image.Render();
  }
  // Entry i of the light shading every fancy hit starts with, by row.
  static QColor Shading(int y) {
    static const auto g = BuildGradient(kBlack, kWhite, 14);
    return g[y < 14 ? y : 27 - y];
  }
};

TEST_P(DrumhitImageTest, BitmapHasTheLogicalSizeAtTheScreensRatio) {
  Single(100, true);
  EXPECT_EQ(image.Bitmap.deviceIndependentSize(), QSizeF(28, 28));
  EXPECT_EQ(image.Bitmap.size(), QSize(28, 28) * GetParam());
}

TEST_P(DrumhitImageTest, FancySingleHitVelocityBarGrowsFromTheBottomOfTheMiddleStrip) {
  struct Case {
    int velocity;
    int barRows;
  };
  // 28 / 127 x velocity, rounded: the full height at 127, rows 7..27 at 96, nothing at 1 or 2.
  const Case cases[] = {{127, 28}, {96, 21}, {64, 14}, {5, 1}, {2, 0}, {1, 0}, {0, 0}};
  const auto middle = BuildGradient(kBlack, QColor(128, 0, 0), 28);
  for (const Case& c : cases) {
    Single(c.velocity, true);
    const auto bar = BuildGradient(QColor(0, 64, 0), kLime, c.barRows);
    for (int y = 0; y < 28; ++y) {
      const int fromBottom = 27 - y;
      const QColor expected = fromBottom < c.barRows ? bar[fromBottom] : middle[fromBottom];
      for (int x = 10; x <= 17; ++x)
        ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), expected)
            << "velocity " << c.velocity << " at " << x << "," << y << " is "
            << Rgb(LogicalPixel(image.Bitmap, x, y)).toStdString();
    }
  }
  Single(127, true);
  const QColor top = LogicalPixel(image.Bitmap, 13, 0);
  EXPECT_TRUE(top.red() == 0 && top.green() > 240 && top.blue() == 0) << Rgb(top).toStdString();
}

TEST_P(DrumhitImageTest, FancySingleHitSideStripsShadeTheColourAndLeaveLightLinesAndEdges) {
  Single(96, true);
  const auto sides = BuildGradient(kBlack, kRed, 14);
  for (int y = 0; y < 28; ++y) {
    // Row 0 is never repainted by the side strips; below it they run edge to centre.
    const QColor side = y == 0 ? Shading(0) : sides[(y <= 14 ? y : 28 - y) - 1];
    for (const int x : {1, 5, 8, 19, 23, 26})
      ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), side) << x << "," << y;
    // The image's outer columns and the two lines beside the middle strip keep the shading.
    for (const int x : {0, 9, 18, 27})
      ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), Shading(y)) << x << "," << y;
  }
  // The shading of a red instrument is red: no green or blue anywhere in the side strips.
  for (int y = 1; y < 28; ++y) {
    const QColor c = LogicalPixel(image.Bitmap, 4, y);
    EXPECT_EQ(c.green(), 0);
    EXPECT_EQ(c.blue(), 0);
  }
  EXPECT_EQ(LogicalPixel(image.Bitmap, 4, 14), QColor(237, 0, 0));
}

TEST_P(DrumhitImageTest, PlainSingleHitIsAFramedColourWithAFramedLimeBar) {
  struct Case {
    int velocity;
    int barRows;
  };
  const Case cases[] = {{127, 28}, {96, 21}, {10, 2}, {5, 1}, {2, 0}};
  for (const Case& c : cases) {
    Single(c.velocity, false);
    const int barTop = 28 - c.barRows;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 28; ++x) {
        QColor expected = kRed;
        const bool inBar = c.barRows > 0 && x >= 10 && x <= 17 && y >= barTop;
        if (inBar) expected = (x == 10 || x == 17 || y == barTop || y == 27) ? kBlack : kLime;
        if (x == 0 || y == 0 || x == 27 || y == 27) expected = kBlack;
        ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), expected)
            << "velocity " << c.velocity << " at " << x << "," << y;
      }
  }
}

TEST_P(DrumhitImageTest, NoBarWhenTheMaximumVelocityIsNotPositive) {
  for (const int maxVelocity : {0, -127}) {
    image.MaxVelocity = maxVelocity;
    Single(127, false);
    EXPECT_EQ(image.BarHeight(), 0);
    for (int y = 1; y < 27; ++y) ASSERT_EQ(LogicalPixel(image.Bitmap, 13, y), kRed) << y;
    Single(127, true);
    EXPECT_EQ(LogicalPixel(image.Bitmap, 13, 0), BuildGradient(kBlack, QColor(128, 0, 0), 28)[27]);
  }
}

TEST_P(DrumhitImageTest, ContinuationSlotAndEmptyCell) {
  image.HasHit = true;
  image.TupletStart = 4;
  image.NumHits = 1;
  image.PatternLength = 1;
  image.Fancy = false;
  image.Render();
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 28; ++x) {
      const bool border = x == 0 || y == 0 || x == 27 || y == 27;
      ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), border ? kBlack : kRed) << x << "," << y;
    }
  image.Fancy = true;
  image.Render();
  const auto inner = BuildGradient(kBlack, kRed, 14);
  for (int y = 0; y < 28; ++y) {
    EXPECT_EQ(LogicalPixel(image.Bitmap, 0, y), Shading(y));
    EXPECT_EQ(LogicalPixel(image.Bitmap, 27, y), Shading(y));
    for (const int x : {1, 14, 26})
      ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), inner[y < 14 ? y : 27 - y]) << x << "," << y;
  }
  for (const bool fancy : {true, false}) {
    image.HasHit = false;
    image.Fancy = fancy;
    image.Render();
    EXPECT_EQ(ColoursIn(image.Bitmap, QRect(0, 0, 28, 28)), std::set<QRgb>{kGray.rgb()});
  }
}

TEST_P(DrumhitImageTest, TupletHeadShowsItsLengthAboveItsHitCountAndAMarkRightOfCentre) {
  const QFont small = CellFont("Arial Narrow", 7);
  const int th = CellTextHeight(small);
  const auto box = [&](int y, const QString& digit) {
    return QRect(3, y, CellTextWidth(digit, small), th);
  };
  for (const bool fancy : {true, false}) {
    const QColor face = fancy ? kWhite : kGray;
    image.Color = kBlue;  // no white or gray in the shading
    Tuplet(2, 3, fancy);  // 3 hits over 2 steps
    const QImage threeOverTwo = image.Bitmap;
    Tuplet(3, 2, fancy);
    const QImage twoOverThree = image.Bitmap;
    // The "2" on top of the first is the "2" below in the second, and each box holds only its
    // face colour on black.
    EXPECT_EQ(LogicalCrop(threeOverTwo, box(2, "2")), LogicalCrop(twoOverThree, box(13, "2")));
    EXPECT_EQ(LogicalCrop(threeOverTwo, box(13, "3")), LogicalCrop(twoOverThree, box(2, "3")));
    EXPECT_NE(LogicalCrop(threeOverTwo, box(2, "2")), LogicalCrop(threeOverTwo, box(13, "3")));
    // Aliased text: the box holds its face colour on black and nothing in between.
    EXPECT_EQ(ColoursIn(threeOverTwo, box(2, "2")), (std::set<QRgb>{kBlack.rgb(), face.rgb()}));
    // Every pixel of the numbers stands on the box: around the glyphs' ink there is only black,
    // never the shading.
    {
      const int r = RatioOf(threeOverTwo);
      // The top number's rows, from the image's edge to a little past the box.
      const QImage numbers =
          threeOverTwo.copy(0, 2 * r, (3 + CellTextWidth("2", small) + 2) * r, th * r);
      const QRect ink = DeviceBoxOf(numbers, face);
      ASSERT_FALSE(ink.isEmpty());
      for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x) {
          const QColor c(numbers.pixel(x, y));
          ASSERT_TRUE(c == kBlack || c == face) << x << "," << y << " fancy " << fancy;
        }
    }

    // The mark: face-coloured pixels right of the numbers, centred about 2 pixels right of the
    // image's centre, outlined in black (fancy) or shadowed (plain).
    const int r = RatioOf(threeOverTwo);
    const int numbersRight = 3 + CellTextWidth("2", small) + 1;
    const QImage right = threeOverTwo.copy(numbersRight * r, 0, (28 - numbersRight) * r, 28 * r);
    const QRect mark = DeviceBoxOf(right, face).translated(numbersRight * r, 0);
    ASSERT_FALSE(mark.isEmpty()) << "fancy " << fancy;
    const double centreX = (mark.left() + mark.right() + 1) / 2.0 / r;
    EXPECT_GT(centreX, 14.5) << "fancy " << fancy;
    EXPECT_LT(centreX, 17.5) << "fancy " << fancy;
    // The stem's foot: its last face pixel has black beside and below it in the fancy look
    // (the outline), and black diagonally below-right in the plain look (the shadow).
    const int footY = mark.bottom();
    int footX = mark.right();
    while (footX > mark.left() && QColor(threeOverTwo.pixel(footX, footY)) != face) --footX;
    const auto at = [&](int x, int y) { return QColor(threeOverTwo.pixel(x, y)); };
    if (fancy) {
      EXPECT_EQ(at(footX + 1, footY), kBlack);
      EXPECT_EQ(at(footX, footY + 1), kBlack);
    } else {
      EXPECT_EQ(at(footX + r, footY + r), kBlack);
    }
    // Left of the top row's first face pixel: the outline, or the shading when only shadowed.
    int topX = mark.left();
    while (topX < mark.right() && at(topX, mark.top()) != face) ++topX;
    EXPECT_EQ(at(topX - 1, mark.top()), fancy ? kBlack : kBlue);
  }
}

TEST_P(DrumhitImageTest, EveryFieldIsRedrawnOnEachRender) {
  Single(127, true);
  const QImage full = image.Bitmap;
  Tuplet(3, 5, true);
  Single(127, true);
  EXPECT_EQ(image.Bitmap, full);
  image.Width = 20;
  image.Height = 40;  // larger than the shading tables were made for: still drawn, not overrun
  Single(127, true);
  EXPECT_EQ(image.Bitmap.deviceIndependentSize(), QSizeF(20, 40));
  image.Width = 0;
  image.Render();
  EXPECT_TRUE(image.Bitmap.isNull());
}

INSTANTIATE_TEST_SUITE_P(Ratios, DrumhitImageTest, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

}  // namespace
