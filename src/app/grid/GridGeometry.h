#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <utility>

#include "app/grid/GridCell.h"
#include "app/grid/GridRect.h"

// Where the cells of the pattern grid lie, in logical pixels, without any painting: the sizes
// of the columns and rows with the one-pixel lines after each of them, the fixed heading
// column and beat-scale row that never scroll away, the hit test, which cells can be selected,
// and how far to scroll to show a cell.
//
// Two coordinate systems: content coordinates place the whole grid unscrolled with cell (0, 0)
// at the origin; view coordinates are what the viewport shows, where the fixed column and row
// stay put and the rest is moved left and up by the scroll offsets. Every cell owns the line
// to its right and the line below it, so a point on a line hits the cell before it.
class TGridGeometry {
 public:
  static constexpr int HeadingColumnWidth = 96;
  static constexpr int ColumnWidth = 32;
  static constexpr int RowHeight = 32;
  static constexpr int LineWidth = 1;
  static constexpr int ColumnPitch = ColumnWidth + LineWidth;
  static constexpr int RowPitch = RowHeight + LineWidth;

  TGridGeometry() = default;
  TGridGeometry(int columnCount, int rowCount) { SetSize(columnCount, rowCount); }

  // At least one column and one row.
  void SetSize(int columnCount, int rowCount);
  int ColumnCount() const { return Columns; }
  int RowCount() const { return Rows; }

  int ColumnWidthOf(int column) const { return column == 0 ? HeadingColumnWidth : ColumnWidth; }
  int RowHeightOf(int) const { return RowHeight; }

  // Where the scrolling part starts: right of the heading column and its line, below the beat
  // scale and its line.
  static constexpr int FixedWidth() { return HeadingColumnWidth + LineWidth; }
  static constexpr int FixedHeight() { return RowHeight + LineWidth; }

  // Content coordinates of a column's left edge and a row's top edge (also for the one past
  // the last, which gives the content's size).
  static int ColumnLeft(int column) {
    return column <= 0 ? 0 : FixedWidth() + (column - 1) * ColumnPitch;
  }
  static int RowTop(int row) { return row <= 0 ? 0 : FixedHeight() + (row - 1) * RowPitch; }
  int ContentWidth() const { return ColumnLeft(Columns); }
  int ContentHeight() const { return RowTop(Rows); }

  // How far the scrolling part can move in a viewport of `viewport` logical pixels, and an
  // offset held to 0 .. that.
  QPoint MaxScroll(QSize viewport) const;
  QPoint ClampScroll(QPoint scroll, QSize viewport) const;

  // The cell's rectangle in view coordinates, lines excluded. A scrolled cell may lie partly or
  // wholly under the fixed part or outside the viewport; painting clips.
  QRect CellRect(TGridCell cell, QPoint scroll) const;
  // The rectangle in view coordinates covering the cells of `rect` with their lines; empty for
  // an empty rect.
  QRect CellsRect(const TGridRect& rect, QPoint scroll) const;
  // The cell under a view point, or (-1, -1) outside all cells.
  TGridCell CellAt(QPoint point, QPoint scroll) const;

  // The scrolling columns (1 ..) whose extent meets view x in [x0, x1), as first and last;
  // first > last when none. Likewise rows.
  std::pair<int, int> ScrollingColumnsIn(int x0, int x1, int scrollX) const;
  std::pair<int, int> ScrollingRowsIn(int y0, int y1, int scrollY) const;

  // The cells that can be selected: columns 1 .. ColumnCount-1, rows 1 .. RowCount-1 (empty
  // when the grid has only its fixed column or row).
  TGridRect Selectable() const;
  // `rect` normalized (corners in order) and held inside Selectable(); empty when nothing of
  // it is selectable.
  TGridRect ClampSelection(TGridRect rect) const;
  // The rectangle spanned by two cells (a drag from `anchor` to `cell`), each first moved into
  // the selectable cells.
  TGridRect SelectionBetween(TGridCell anchor, TGridCell cell) const;
  // The nearest selectable cell, or (-1, -1) when there is none.
  TGridCell ClampToSelectable(TGridCell cell) const;

  // How to bring a cell into view: move just far enough (the cell ends up at the edge it came
  // in at), or turn a page (a column that ran off the right edge becomes the first one shown).
  enum class TReveal { Minimal, Page };
  // The scroll offset that shows `cell` whole in a viewport of `viewport` (as far as it fits);
  // fixed cells need no scrolling in their own direction.
  QPoint ScrollToShow(TGridCell cell, QPoint scroll, QSize viewport,
                      TReveal reveal = TReveal::Minimal) const;

 private:
  int Columns = 1;
  int Rows = 1;
};
