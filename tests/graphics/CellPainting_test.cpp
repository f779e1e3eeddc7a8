#include "graphics/CellPainting.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <set>

#include "ImageProbe.h"

namespace {

// The fitting rule written out literally, one character at a time, to hold the fast version to.
QString ShortenLiterally(QString s, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  const int limit = width - 8;
  bool shortened = false;
  while (s.size() > 1 && metrics.horizontalAdvance(s) >= limit) {
    s.remove(s.size() - 2, 1);
    shortened = true;
  }
  if (shortened && s.size() >= 3) {
    s.chop(3);
    s += "...";
  }
  return s;
}

TEST(BuildGradient, EntriesStepFromTheFirstColourAndStopOneStepShortOfTheLast) {
  struct Case {
    QColor from, to;
    int n;
    int index;
    QColor expected;
  };
  const Case cases[] = {
      {Qt::black, Qt::white, 14, 0, QColor(0, 0, 0)},
      // 255 / 14 x 13 = 236.79
      {Qt::black, Qt::white, 14, 13, QColor(237, 237, 237)},
      // white to gray over 14: 255 - 128 / 14 x 7 = 255 - 64
      {Qt::white, QColor(128, 128, 128), 14, 7, QColor(191, 191, 191)},
      // dark green (0, 64, 0) to lime over 21 rows: 64 + 191 / 21 x 20 = 64 + 181.9
      {QColor(0, 64, 0), QColor(0, 255, 0), 21, 20, QColor(0, 246, 0)},
      // a tie (1 / 2 x 1 = 0.5) rounds to the even neighbour
      {QColor(0, 0, 0), QColor(1, 3, 0), 2, 1, QColor(0, 2, 0)},
      // orange to black over 4: 89 - 89 / 4 x 2 = 89 - 44.5, the tie again to the even 44
      {QColor(222, 89, 4), QColor(0, 0, 0), 4, 2, QColor(111, 45, 2)},
  };
  for (const Case& c : cases) {
    const auto colours = BuildGradient(c.from, c.to, c.n);
    ASSERT_EQ(static_cast<int>(colours.size()), c.n);
    EXPECT_EQ(colours[c.index], c.expected)
        << Rgb(c.from).toStdString() << " -> " << Rgb(c.to).toStdString() << " n=" << c.n
        << " entry " << c.index << " is " << Rgb(colours[c.index]).toStdString();
  }
  EXPECT_TRUE(BuildGradient(Qt::black, Qt::white, 0).empty());
  EXPECT_TRUE(BuildGradient(Qt::black, Qt::white, -3).empty());
}

TEST(FillEdgeToCentre, TopAndBottomRowsGetTheFirstEntryAndTheRowsMeetInTheMiddle) {
  for (const qreal ratio : {1.0, 2.0}) {
    QImage image = NewCellBitmap(10, 28, ratio);
    {
      QPainter painter(&image);
      FillEdgeToCentre(painter, 2, 8, 28, Qt::black, Qt::white);
    }
    const auto gradient = BuildGradient(Qt::black, Qt::white, 14);
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(LogicalPixel(image, 5, i), gradient[i]) << "row " << i << " ratio " << ratio;
      EXPECT_EQ(LogicalPixel(image, 5, 27 - i), gradient[i]) << "row " << 27 - i;
    }
    // Only the columns 2..7 are touched.
    for (int y = 0; y < 28; ++y) {
      EXPECT_EQ(LogicalPixel(image, 1, y), QColor(Qt::black));
      EXPECT_EQ(LogicalPixel(image, 8, y), QColor(Qt::black));
    }
  }
}

TEST(FillEdgeToCentre, RowsTileWithoutGapsAtAFractionalRatio) {
  for (const qreal ratio : {1.25, 1.5, 1.75}) {
    QImage image = NewCellBitmap(28, 28, ratio);  // starts black
    {
      QPainter painter(&image);
      FillEdgeToCentre(painter, 0, 28, 28, Qt::white, QColor(128, 128, 128));
    }
    const auto gradient = BuildGradient(Qt::white, QColor(128, 128, 128), 14);
    const std::set<QRgb> allowed = [&] {
      std::set<QRgb> s;
      for (const QColor& c : gradient) s.insert(c.rgb());
      return s;
    }();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        ASSERT_TRUE(allowed.count(image.pixel(x, y) | 0xFF000000u))
            << "device pixel " << x << "," << y << " at ratio " << ratio;
    // Top and bottom device rows carry the edge colour, the middle the last entry.
    EXPECT_EQ(QColor(image.pixel(0, 0)), gradient.front());
    EXPECT_EQ(QColor(image.pixel(0, image.height() - 1)), gradient.front());
    EXPECT_EQ(QColor(image.pixel(0, image.height() / 2)), gradient.back());
  }
}

TEST(FrameCellRect, PaintsTheBorderOnlyAndNothingForAnEmptyRectangle) {
  QImage image = NewCellBitmap(8, 8, 1);
  {
    QPainter painter(&image);
    FrameCellRect(painter, 1, 2, 6, 7, Qt::white);
    FrameCellRect(painter, 3, 7, 6, 7, Qt::red);  // zero height
    FrameCellRect(painter, 6, 0, 4, 3, Qt::red);  // right before left
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 6 && y >= 2 && y < 7;
      const bool border = inside && (x == 1 || x == 5 || y == 2 || y == 6);
      EXPECT_EQ(LogicalPixel(image, x, y), border ? QColor(Qt::white) : QColor(Qt::black))
          << x << "," << y;
    }
}

class ShortenTextTest : public ::testing::Test {
 protected:
  QFont font = CellFont("Arial", 8);
  int Width(const QString& s) const { return QFontMetrics(font).horizontalAdvance(s); }
};

TEST_F(ShortenTextTest, AgreesWithTheOneCharacterAtATimeRule) {
  const QString texts[] = {
      "", "K", "Kick", "Bass drum", "Snare rimshot left", "WWWWWWWWWWWWWWWWWW",
      "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", "A long name with spaces and... dots",
      QString(60, 'm') + "end", QString(300, 'x') + "Z",
      // Long mixes of wide, narrow, blank and control characters, which
      // take the fast path's jump before the walk.
      "W" + QString(100, 'i') + "MMMM" + QString(40, 'l') + "x",
      QString(45, ' ') + "Tom" + QString(45, '.') + "W",
      "Hi\tHat\t" + QString(40, QChar(0x1)) + "Ride\u00e9\u00df" + QString(30, 'A') + "!"};
  const int widths[] = {-20, 0, 8, 9, 12, 20, 28, 60, 92, 96, 400};
  for (const QString& text : texts)
    for (const int width : widths)
      EXPECT_EQ(ShortenText(text, font, width), ShortenLiterally(text, font, width))
          << "text \"" << text.toStdString() << "\" width " << width;
}

TEST_F(ShortenTextTest, FitsANameOrShowsItWhole) {
  const QString name = "Crash cymbal 2";
  const int w = Width(name);
  // Just narrower than the limit: shown whole.
  EXPECT_EQ(ShortenText(name, font, w + 9), name);
  // Exactly at the limit: too wide, shortened, ends in "..." and keeps the last character's
  // place out of it (the last three are replaced).
  const QString fitted = ShortenText(name, font, w + 8);
  EXPECT_TRUE(fitted.endsWith("...")) << fitted.toStdString();
  EXPECT_LT(fitted.size(), name.size());
  EXPECT_TRUE(name.startsWith(fitted.chopped(3)));
}

TEST_F(ShortenTextTest, ATenCharacterNameThatNeedsTwoDeletionsKeepsItsFirstFive) {
  const QString name = "Tambourine";
  // A width at which the name minus one inner character is still too wide but minus two fits.
  const QString afterOne = name.left(8) + name.back();
  const QString afterTwo = name.left(7) + name.back();
  ASSERT_LT(Width(afterTwo), Width(afterOne));
  const int width = Width(afterOne) + 8;  // limit = width of afterOne: still too wide
  EXPECT_EQ(ShortenText(name, font, width), "Tambo...");
}

TEST_F(ShortenTextTest, TerminatesForEveryWidthAndText) {
  struct Case {
    QString text;
    int width;
    QString expected;
  };
  const QString longName(10000, QChar('n'));
  const Case cases[] = {
      {"", 96, ""},
      {"", 8, ""},
      {"", -1000, ""},
      // Nothing fits: the inner characters go until one is left, too short for "...", and that
      // one is the last.
      {"Kick", 8, "k"},
      {"Kick", 0, "k"},
      {"Hi", -5, "i"},  // the last character is never dropped
      {"Kick", INT_MIN, "k"},
      {"Kick", INT_MAX, "Kick"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortenText(c.text, font, c.width), c.expected)
        << "\"" << c.text.toStdString() << "\" width " << c.width;

  // A 10,000-character name: the same answer as the literal rule on a prefix that is already
  // far too wide. (Its speed is not timed here; the cell rendering benchmark covers speed.)
  for (const int width : {92, 96, 8, 300}) {
    const QString fitted = ShortenText(longName + "X", font, width);
    EXPECT_EQ(fitted, ShortenLiterally(longName.left(200) + "X", font, width)) << width;
    if (width > 8) {
      EXPECT_LT(Width(fitted), width - 8 + Width("...")) << width;
      EXPECT_TRUE(fitted.endsWith("...")) << width;
    }
  }
}

// The outline closes round the face at every ratio: no pixel of the background touches the
// face, and on a bitmap of ratio 2 the outline is two device pixels wide (one logical pixel),
// so a name outlined in orange does not look hollow.
TEST(DrawOutlinedText, TheOutlineIsOneLogicalPixelWideAtEveryRatio) {
  const QFont font = CellFont("Arial", 8);
  const QColor face(255, 255, 255), outline(222, 89, 4);
  for (const qreal ratio : {1.0, 2.0}) {
    QImage image = NewCellBitmap(96, 32, ratio);
    {
      QPainter painter(&image);
      DrawOutlinedText(painter, 6, 8, "Drum 4/4", font, outline, face);
    }
    const auto at = [&](int x, int y) {
      return x < 0 || y < 0 || x >= image.width() || y >= image.height()
                 ? QColor(Qt::black)
                 : QColor(image.pixel(x, y));
    };
    int faces = 0, covered = 0, reached = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (at(x, y) != face) continue;
        ++faces;
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          // Beside the face: face or outline; `ratio` pixels out it is still outline (or face).
          const QColor next = at(x + d.x(), y + d.y());
          covered += next == face || next == outline;
          const QColor far =
              at(x + d.x() * static_cast<int>(ratio), y + d.y() * static_cast<int>(ratio));
          reached += far == face || far == outline;
        }
      }
    ASSERT_GT(faces, 0) << ratio;
    EXPECT_EQ(covered, 4 * faces) << ratio;
    EXPECT_EQ(reached, 4 * faces) << ratio;
  }
}

TEST(NewCellBitmap, HasTheLogicalSizeAtTheRatioAndNothingForNoSize) {
  const QImage one = NewCellBitmap(28, 28, 1);
  EXPECT_EQ(one.size(), QSize(28, 28));
  const QImage two = NewCellBitmap(28, 28, 2);
  EXPECT_EQ(two.size(), QSize(56, 56));
  EXPECT_EQ(two.deviceIndependentSize(), QSizeF(28, 28));
  const QImage oneAndHalf = NewCellBitmap(28, 28, 1.5);
  EXPECT_EQ(oneAndHalf.size(), QSize(42, 42));
  EXPECT_TRUE(NewCellBitmap(0, 28, 1).isNull());
  EXPECT_TRUE(NewCellBitmap(28, -1, 1).isNull());
}

}  // namespace
