// The main window's layout arithmetic and the column sizing of its string grids.
#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>

#include "app/logic/GridColumnSizing.h"
#include "app/logic/PanelLayout.h"

// Readable rectangles in failure messages.
void PrintTo(const QRect& r, std::ostream* out) {
  *out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// Menu bar 24 + two tool bars 27 each; status bar 19.
TPanelLayoutInput Window(int width, int height, bool hit = true, bool pattern = true,
                         bool song = true) {
  TPanelLayoutInput in;
  in.Client = {width, height};
  in.ToolBarBottom = 78;
  in.StatusBarHeight = 19;
  in.HitPanelVisible = hit;
  in.PatternPanelVisible = pattern;
  in.SongPanelVisible = song;
  return in;
}

TEST(LayoutPanels, PlacesTheThreePanels) {
  struct TCase {
    const char* Name;
    TPanelLayoutInput In;
    QRect Hit, Pattern, Song;
  };
  const QRect hit(8, 86, 866, 108);
  // clang-format off
  const TCase cases[] = {
      {"1200 wide", Window(1200, 800), hit, {8, 202, 876, 571}, {892, 202, 300, 571}},
      {"1000 wide: at least 272", Window(1000, 800), hit, {8, 202, 704, 571}, {720, 202, 272, 571}},
      {"2000 wide: a quarter", Window(2000, 800), hit, {8, 202, 1476, 571}, {1492, 202, 500, 571}},
      // The hidden pattern panel gets what the song panel leaves: nothing.
      {"pattern panel hidden", Window(1200, 800, true, false, true), hit, {8, 202, 0, 571}, {8, 202, 1184, 571}},
      {"song panel hidden", Window(1200, 800, true, true, false), hit, {8, 202, 1184, 571}, {892, 202, 300, 571}},
      {"hit panel hidden", Window(1200, 800, false, true, true), hit, {8, 86, 876, 687}, {892, 86, 300, 687}},
      {"only the hit panel", Window(1000, 800, true, false, false), hit, {8, 202, 984, 571}, {8, 202, 984, 571}},
      {"smaller than the minimum", Window(200, 150), hit, {8, 202, 0, 0}, {-80, 202, 272, 0}},
  };
  // clang-format on
  for (const TCase& c : cases) {
    const TPanelLayout out = LayoutPanels(c.In);
    EXPECT_EQ(out.HitPanel, c.Hit) << c.Name;
    EXPECT_EQ(out.PatternPanel, c.Pattern) << c.Name;
    EXPECT_EQ(out.SongPanel, c.Song) << c.Name;
  }
}

TEST(LayoutPanels, InsideThePanels) {
  const TPatternPanelLayout pattern = LayoutPatternPanel({876, 571});
  EXPECT_EQ(pattern.ListGroup, QRect(8, 8, 242, 199));
  EXPECT_EQ(pattern.PropertiesGroup, QRect(258, 8, 250, 199));
  EXPECT_EQ(pattern.Grid, QRect(8, 215, 860, 348));
  // The grid ends 8 pixels above the panel's bottom and right edges.
  EXPECT_EQ(pattern.Grid.x() + pattern.Grid.width(), 876 - 8);
  EXPECT_EQ(pattern.Grid.y() + pattern.Grid.height(), 571 - 8);

  const TSongPanelLayout song = LayoutSongPanel({300, 571});
  EXPECT_EQ(song.PropertiesGroup, QRect(8, 8, 242, 76));
  EXPECT_EQ(song.PageControl, QRect(8, 92, 284, 431));
  EXPECT_EQ(song.PlaytimeGroup, QRect(8, 523, 284, 40));
  EXPECT_EQ(song.PlaytimeGroup.y() + song.PlaytimeGroup.height(), 571 - 8);

  EXPECT_EQ(LayoutHitPanel(), QRect(8, 8, 850, 92));

  const TSongPanelLayout tiny = LayoutSongPanel({10, 10});
  EXPECT_EQ(tiny.PageControl.size(), QSize(0, 0));
}

TEST(AutoSizeGridColumns, WidestTextPlusGridLinePlusFive) {
  const std::vector<std::vector<QString>> rows = {
      {"Index", "Name", "Duration", "", "x"},
      {"0", "Verse", "0:00:02", "ab", "xyz"},
      {"1", "A long pattern name", "0:00:04", "", "abcde"},
  };
  auto text = [&](int row, int column) { return rows[row][column]; };
  auto width = [](const QString& s) { return 6 * static_cast<int>(s.size()); };
  // Column 3 is never wider than 16, column 4 exactly 30 (abcde).
  const std::vector<int> before = {30, 50, 60, 77, 10};
  EXPECT_EQ(AutoSizeGridColumns(before, 3, text, width, 1),
            (std::vector<int>{36, 120, 54, 77, 36}));
  EXPECT_EQ(AutoSizeGridColumns(before, 3, text, width, 2),
            (std::vector<int>{37, 121, 55, 77, 37}));
  // Only the title row: columns fit their titles.
  EXPECT_EQ(AutoSizeGridColumns(before, 1, text, width, 1), (std::vector<int>{36, 30, 54, 77, 10}));
  // A text exactly as wide as the minimum keeps the width; one pixel more does not.
  auto fixed = [](int w) { return [w](const QString&) { return w; }; };
  EXPECT_EQ(AutoSizeGridColumns({40}, 2, text, fixed(16), 1), std::vector<int>{40});
  EXPECT_EQ(AutoSizeGridColumns({40}, 2, text, fixed(17), 1), std::vector<int>{23});
  EXPECT_TRUE(AutoSizeGridColumns({}, 3, text, width, 1).empty());
}

TEST(CondensedStretch, NarrowsOnlyWhatDoesNotFitAndNeverBelowTheFloor) {
  struct TCase {
    int TextWidth;
    int Room;
    int Stretch;
  };
  const TCase cases[] = {
      {50, 60, 100},                 // fits with room to spare
      {60, 60, 100},                 // fits exactly
      {61, 60, 98},                  // a pixel over: rounded down, so it fits
      {108, 106, 98},                // a label a few percent wider than its place
      {100, 85, 85},                 // fifteen percent over
      {100, 79, MinCaptionStretch},  // would need more than the floor allows
      {100, 0, MinCaptionStretch},   // no room at all
      {0, 10, 100},                  // no caption
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.TextWidth) + " in " + std::to_string(c.Room));
    const int stretch = CondensedStretch(c.TextWidth, c.Room);
    EXPECT_EQ(stretch, c.Stretch);
    // Whatever fits after narrowing fits in its room.
    if (stretch > MinCaptionStretch) {
      EXPECT_LE(c.TextWidth * stretch / 100, c.Room);
    }
  }
}

}  // namespace
