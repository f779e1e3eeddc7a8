#include "app/grid/GridGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

std::ostream& operator<<(std::ostream& out, const TGridCell& cell) {
  return out << "(" << cell.Column << ", " << cell.Row << ")";
}
std::ostream& operator<<(std::ostream& out, const TGridRect& rect) {
  return out << "[" << rect.Left << ", " << rect.Top << " .. " << rect.Right << ", " << rect.Bottom
             << "]";
}

namespace {

// A pattern of 4 beats x 4 steps with 3 tracks: 17 columns, 4 rows.
const TGridGeometry Pattern4x4(17, 4);

TEST(GridGeometry, ColumnsAndRowsAreTheirSizePlusOneLine) {
  EXPECT_EQ(TGridGeometry::ColumnLeft(0), 0);
  EXPECT_EQ(TGridGeometry::ColumnLeft(1), 97);  // 96 and its line
  EXPECT_EQ(TGridGeometry::ColumnLeft(2), 130);
  EXPECT_EQ(TGridGeometry::RowTop(1), 33);
  EXPECT_EQ(TGridGeometry::RowTop(3), 99);
  EXPECT_EQ(Pattern4x4.ContentWidth(), 97 + 16 * 33);
  EXPECT_EQ(Pattern4x4.ContentHeight(), 4 * 33);
  EXPECT_EQ(Pattern4x4.CellRect({0, 0}, {}), QRect(0, 0, 96, 32));
  EXPECT_EQ(Pattern4x4.CellRect({1, 1}, {}), QRect(97, 33, 32, 32));
  // Scrolling moves the hit cells, the beat scale only sideways, the headings only up.
  const QPoint scroll(66, 33);
  EXPECT_EQ(Pattern4x4.CellRect({3, 2}, scroll), QRect(97, 33, 32, 32));
  EXPECT_EQ(Pattern4x4.CellRect({3, 0}, scroll), QRect(97, 0, 32, 32));
  EXPECT_EQ(Pattern4x4.CellRect({0, 2}, scroll), QRect(0, 33, 96, 32));
  EXPECT_EQ(Pattern4x4.CellRect({0, 0}, scroll), QRect(0, 0, 96, 32));
  // Sizes below one column or row are held at one.
  TGridGeometry none(0, -3);
  EXPECT_EQ(none.ColumnCount(), 1);
  EXPECT_EQ(none.RowCount(), 1);
}

TEST(GridGeometry, HitTestFindsTheCellUnderAPoint) {
  struct Case {
    QPoint Point;
    QPoint Scroll;
    TGridCell Expected;
  };
  const Case cases[] = {
      {{0, 0}, {}, {0, 0}},
      {{95, 31}, {}, {0, 0}},
      {{96, 32}, {}, {0, 0}},  // the lines after a cell belong to it
      {{97, 0}, {}, {1, 0}},
      {{129, 33}, {}, {1, 1}},
      {{130, 65}, {}, {2, 1}},
      {{624, 131}, {}, {16, 3}},
      {{625, 10}, {}, {-1, -1}},  // right of the last column
      {{10, 132}, {}, {-1, -1}},  // below the last row
      {{-1, 10}, {}, {-1, -1}},
      {{10, -1}, {}, {-1, -1}},
      // Scrolled two columns and one row: the fixed parts stay, the rest moves.
      {{97, 33}, {66, 33}, {3, 2}},
      {{50, 40}, {66, 33}, {0, 2}},
      {{100, 10}, {66, 33}, {3, 0}},
      {{50, 10}, {66, 33}, {0, 0}},
      {{97, 99}, {66, 33}, {-1, -1}},  // row 4 would be there, but there are 4 rows only
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pattern4x4.CellAt(c.Point, c.Scroll), c.Expected)
        << "point " << c.Point.x() << "," << c.Point.y() << " scroll " << c.Scroll.x() << ","
        << c.Scroll.y();
}

TEST(GridGeometry, EveryPointHitsTheCellWhoseRectangleAndLinesHoldIt) {
  const QSize viewport(300, 120);
  for (const QPoint scroll : {QPoint(0, 0), QPoint(17, 5), QPoint(325, 12)}) {
    for (int y = 0; y < viewport.height(); ++y) {
      for (int x = 0; x < viewport.width(); ++x) {
        const TGridCell cell = Pattern4x4.CellAt({x, y}, scroll);
        if (!cell.IsValid()) {
          // Only beyond the last column or row.
          ASSERT_TRUE(x + scroll.x() >= Pattern4x4.ContentWidth() ||
                      y + scroll.y() >= Pattern4x4.ContentHeight())
              << x << "," << y;
          continue;
        }
        const QRect withLines = Pattern4x4.CellRect(cell, scroll).adjusted(0, 0, 1, 1);
        ASSERT_TRUE(withLines.contains(x, y)) << x << "," << y << " in " << cell;
      }
    }
  }
}

TEST(GridGeometry, SelectionHoldsOnlyHitCells) {
  struct Case {
    TGridRect Asked;
    TGridRect Expected;
  };
  const Case cases[] = {
      {{2, 1, 4, 3}, {2, 1, 4, 3}},
      {{4, 3, 2, 1}, {2, 1, 4, 3}},      // corners in any order
      {{0, 0, 5, 2}, {1, 1, 5, 2}},      // the fixed column and row are never selected
      {{10, 2, 40, 9}, {10, 2, 16, 3}},  // held inside the grid
      {{17, 1, 20, 2}, {}},              // nothing of it lies inside
      {{0, 0, 0, 3}, {}},                // headings only
  };
  for (const Case& c : cases) EXPECT_EQ(Pattern4x4.ClampSelection(c.Asked), c.Expected) << c.Asked;

  EXPECT_EQ(Pattern4x4.SelectionBetween({5, 3}, {2, 1}), (TGridRect{2, 1, 5, 3}));
  EXPECT_EQ(Pattern4x4.SelectionBetween({0, 0}, {3, 2}), (TGridRect{1, 1, 3, 2}));
  // A grid with no pattern has nothing to select.
  const TGridGeometry empty(1, 1);
  EXPECT_TRUE(empty.Selectable().IsEmpty());
  EXPECT_TRUE(empty.ClampSelection({1, 1, 1, 1}).IsEmpty());
  EXPECT_FALSE(empty.ClampToSelectable({1, 1}).IsValid());
  // The placeholder row of a pattern without tracks is there to select.
  EXPECT_EQ(TGridGeometry(17, 2).ClampSelection({3, 1, 3, 5}), (TGridRect{3, 1, 3, 1}));
}

TEST(GridGeometry, CellsRectangleCoversTheCellsAndTheirLines) {
  const QPoint scroll(33, 0);
  const QRect column = Pattern4x4.CellsRect({5, 1, 5, 3}, scroll);
  EXPECT_EQ(column, QRect(Pattern4x4.CellRect({5, 1}, scroll).topLeft(),
                          Pattern4x4.CellRect({5, 3}, scroll).bottomRight() + QPoint(1, 1)));
  EXPECT_EQ(column.width(), 33);
  EXPECT_EQ(column.height(), 3 * 33);
  EXPECT_TRUE(Pattern4x4.CellsRect({}, scroll).isEmpty());
}

TEST(GridGeometry, VisibleScrollingColumnsAndRows) {
  // 300 pixels show columns from x 97 on: columns 1 .. 7 unscrolled (7 starts at 295).
  EXPECT_EQ(Pattern4x4.ScrollingColumnsIn(0, 300, 0), std::make_pair(1, 7));
  // Scrolled by 127: content 224 .. 426 shows columns 4 .. 10.
  EXPECT_EQ(Pattern4x4.ScrollingColumnsIn(0, 300, 127), std::make_pair(4, 10));
  // A strip inside the fixed column shows no scrolling column.
  const auto [first, last] = Pattern4x4.ScrollingColumnsIn(0, 90, 0);
  EXPECT_GT(first, last);
  EXPECT_EQ(Pattern4x4.ScrollingColumnsIn(0, 5000, 0), std::make_pair(1, 16));
  EXPECT_EQ(Pattern4x4.ScrollingRowsIn(40, 70, 0), std::make_pair(1, 2));
}

TEST(GridGeometry, ScrollingBringsACellIntoView) {
  const QSize viewport(300, 100);  // 203 pixels of columns: six whole ones
  using R = TGridGeometry::TReveal;
  EXPECT_EQ(Pattern4x4.MaxScroll(viewport), QPoint(625 - 300, 132 - 100));
  struct Case {
    TGridCell Cell;
    QPoint From;
    R Reveal;
    QPoint Expected;
  };
  const Case cases[] = {
      {{3, 1}, {0, 0}, R::Minimal, {0, 0}},     // already in view
      {{10, 1}, {0, 0}, R::Minimal, {127, 0}},  // its right line at the right edge
      {{10, 1}, {0, 0}, R::Page, {297, 0}},     // the first column shown
      {{16, 1}, {0, 0}, R::Page, {325, 0}},     // no further than the grid goes
      {{1, 1}, {127, 0}, R::Minimal, {0, 0}},   // back to the left edge
      {{4, 1}, {127, 0}, R::Page, {99, 0}},     // left of the view: the first one shown
      {{0, 3}, {50, 0}, R::Minimal, {50, 32}},  // a heading scrolls only up and down
      {{5, 0}, {0, 10}, R::Minimal, {0, 10}},   // the beat scale only sideways
  };
  for (const Case& c : cases)
    EXPECT_EQ(Pattern4x4.ScrollToShow(c.Cell, c.From, viewport, c.Reveal), c.Expected) << c.Cell;
}

}  // namespace
