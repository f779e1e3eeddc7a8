#include "app/grid/GridGeometry.h"

#include <algorithm>

namespace {

// The index (1 ..) of the scrolling column or row under a content coordinate at or after the
// fixed part, for a pitch; `count` is the column or row count. -1 past the last.
int ScrollingIndexAt(int content, int fixed, int pitch, int count) {
  // With fixed 97 and pitch 33, content 97 to 129 gives column 1, with 129 as its line, and 130
  // gives column 2.
  const int index = 1 + (content - fixed) / pitch;
  return index < count ? index : -1;
}

std::pair<int, int> ScrollingIn(int v0, int v1, int scroll, int fixed, int pitch, int count) {
  // View v maps to content v + scroll; only the part right of (or below) the fixed part shows
  // scrolling cells.
  const int c0 = std::max(v0, fixed) + scroll;
  const int c1 = v1 + scroll;
  // {1, 0} is the empty answer, also for a grid with only its fixed column or row.
  if (c1 <= c0 || count <= 1) return {1, 0};
  const int first = 1 + (c0 - fixed) / pitch;
  // c1 - 1 makes the range half-open: with no scroll, [0, 130) ends at column 1 because 130 starts
  // column 2. Only last is capped, so a start past the content gives first > last.
  const int last = std::min(count - 1, 1 + (c1 - 1 - fixed) / pitch);
  return {first, last};
}

int RevealAxis(int start, int size, int fixed, int scroll, int viewport, bool page) {
  // start/size: the cell's content extent with its line; visible content: [fixed + scroll,
  // fixed + scroll + (viewport - fixed)).
  const int visible = viewport - fixed;
  // A cell starting left of the visible part is scrolled to begin at the fixed edge.
  if (start < fixed + scroll) return start - fixed;
  if (start + size > fixed + scroll + visible) {
    // Paging, or a cell wider than the visible part, puts its start at the fixed edge.
    if (page || size > visible) return start - fixed;
    // Otherwise its end meets the viewport edge. With viewport 300 and fixed 97, visible is 203;
    // column 8 spans 328 to 361, so scroll becomes 361 - 97 - 203 = 61.
    return start + size - fixed - visible;
  }
  return scroll;
}

}  // namespace

void TGridGeometry::SetSize(int columnCount, int rowCount) {
  Columns = std::max(1, columnCount);
  Rows = std::max(1, rowCount);
}

QPoint TGridGeometry::MaxScroll(QSize viewport) const {
  // Zero on an axis whose content fits.
  return QPoint(std::max(0, ContentWidth() - viewport.width()),
                std::max(0, ContentHeight() - viewport.height()));
}

QPoint TGridGeometry::ClampScroll(QPoint scroll, QSize viewport) const {
  const QPoint max = MaxScroll(viewport);
  return QPoint(std::clamp(scroll.x(), 0, max.x()), std::clamp(scroll.y(), 0, max.y()));
}

QRect TGridGeometry::CellRect(TGridCell cell, QPoint scroll) const {
  if (!cell.IsValid()) return QRect();
  // The fixed column and row ignore the scroll on their own axis.
  const int x = cell.Column == 0 ? 0 : ColumnLeft(cell.Column) - scroll.x();
  const int y = cell.Row == 0 ? 0 : RowTop(cell.Row) - scroll.y();
  return QRect(x, y, ColumnWidthOf(cell.Column), RowHeightOf(cell.Row));
}

QRect TGridGeometry::CellsRect(const TGridRect& rect, QPoint scroll) const {
  if (rect.IsEmpty()) return QRect();
  const QRect first = CellRect({rect.Left, rect.Top}, scroll);
  const QRect last = CellRect({rect.Right, rect.Bottom}, scroll);
  // bottomRight() is inclusive, so adding one line width takes in the lines after the last cell.
  return QRect(first.topLeft(), last.bottomRight() + QPoint(LineWidth, LineWidth));
}

TGridCell TGridGeometry::CellAt(QPoint point, QPoint scroll) const {
  if (point.x() < 0 || point.y() < 0) return {};
  const int column =
      point.x() < FixedWidth()
          ? 0
          : ScrollingIndexAt(point.x() + scroll.x(), FixedWidth(), ColumnPitch, Columns);
  const int row = point.y() < FixedHeight()
                      ? 0
                      : ScrollingIndexAt(point.y() + scroll.y(), FixedHeight(), RowPitch, Rows);
  // A miss on either axis means no cell at all.
  if (column < 0 || row < 0) return {};
  return {column, row};
}

std::pair<int, int> TGridGeometry::ScrollingColumnsIn(int x0, int x1, int scrollX) const {
  return ScrollingIn(x0, x1, scrollX, FixedWidth(), ColumnPitch, Columns);
}

std::pair<int, int> TGridGeometry::ScrollingRowsIn(int y0, int y1, int scrollY) const {
  return ScrollingIn(y0, y1, scrollY, FixedHeight(), RowPitch, Rows);
}

TGridRect TGridGeometry::Selectable() const {
  // With a single column or row, Right or Bottom is 0, below Left or Top of 1.
  return {1, 1, Columns - 1, Rows - 1};
}

TGridRect TGridGeometry::ClampSelection(TGridRect rect) const {
  if (rect.Right < rect.Left) std::swap(rect.Left, rect.Right);
  if (rect.Bottom < rect.Top) std::swap(rect.Top, rect.Bottom);
  const TGridRect all = Selectable();
  TGridRect clamped{std::max(rect.Left, all.Left), std::max(rect.Top, all.Top),
                    std::min(rect.Right, all.Right), std::min(rect.Bottom, all.Bottom)};
  if (clamped.IsEmpty()) return TGridRect{};
  return clamped;
}

TGridCell TGridGeometry::ClampToSelectable(TGridCell cell) const {
  const TGridRect all = Selectable();
  if (all.IsEmpty()) return {};
  // Cell (0, 0) in a 10 by 5 grid becomes (1, 1); (20, 2) becomes (9, 2).
  return {std::clamp(cell.Column, all.Left, all.Right), std::clamp(cell.Row, all.Top, all.Bottom)};
}

TGridRect TGridGeometry::SelectionBetween(TGridCell anchor, TGridCell cell) const {
  const TGridCell a = ClampToSelectable(anchor);
  const TGridCell b = ClampToSelectable(cell);
  // Clamping gives an invalid cell only when nothing is selectable.
  if (!a.IsValid() || !b.IsValid()) return TGridRect{};
  return ClampSelection({a.Column, a.Row, b.Column, b.Row});
}

QPoint TGridGeometry::ScrollToShow(TGridCell cell, QPoint scroll, QSize viewport,
                                   TReveal reveal) const {
  // Cells outside the grid leave the offset unchanged.
  if (!cell.IsValid() || cell.Column >= Columns || cell.Row >= Rows) return scroll;
  const bool page = reveal == TReveal::Page;
  QPoint target = scroll;
  if (cell.Column >= 1)
    target.setX(RevealAxis(ColumnLeft(cell.Column), ColumnPitch, FixedWidth(), scroll.x(),
                           viewport.width(), page));
  if (cell.Row >= 1)
    target.setY(
        RevealAxis(RowTop(cell.Row), RowPitch, FixedHeight(), scroll.y(), viewport.height(), page));
  // Paging may ask for more than the content allows; clamping stops at the last possible offset.
  return ClampScroll(target, viewport);
}
