#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

#include "app/grid/CellImageCache.h"
#include "app/grid/GridCell.h"
#include "app/grid/GridGeometry.h"
#include "app/grid/GridRect.h"

class QPainter;
class QRegion;
class TDrumPattern;
class TSong;

// The pattern grid: one row per track of a pattern, one column per step, the beat scale above
// and the track headings on the left, both fixed while the rest scrolls. Every cell is painted
// here, from the cell images, and only the cells whose look changed are painted again.
//
// The selection is one rectangle of hit cells. While the song plays it is the play cursor (the
// whole column of the step being played); while nothing plays it is the user's, and showing the
// same pattern again with the same shape and position (after a dialog, a renamed pattern) leaves
// it where the user put it. Any other pattern, or a pattern that changed size or position, shows
// the cursor again: a kept selection would no longer mean anything there.
class TPatternGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static inline const QColor White{255, 255, 255};
  static inline const QColor EditingSelection{222, 89, 4};  // orange
  static inline const QColor ViewingSelection{128, 128, 128};
  // Laid over the images of selected hit cells outside editing mode (the play cursor).
  static inline const QColor CursorVeil{128, 128, 128, 140};
  static inline const QColor Silver{192, 192, 192};  // headings, beat scale, lines

  explicit TPatternGrid(QWidget* parent = nullptr);

  // What to show: pattern `patternIndex` of `song` (nothing when the song is null or has no
  // such pattern). Takes effect with the next RefreshPatternGrid.
  void SetPattern(TSong* song, int patternIndex);
  TSong* Song() const { return ShownSong; }
  int PatternIndex() const { return ShownPattern; }
  // The shown pattern, or null.
  TDrumPattern* Pattern() const;

  // Selected cells are orange in editing mode and gray outside it.
  void SetEditingMode(bool on);
  bool EditingMode() const { return Editing; }
  // The plain or the fancy look of the images.
  void SetFancy(bool fancy);
  bool Fancy() const { return FancyLook; }
  // Whether the selection follows the play position (off: playback moves nothing).
  void SetPlayCursorEnabled(bool on) { CursorEnabled = on; }
  bool PlayCursorEnabled() const { return CursorEnabled; }

  // Rebuilds the grid for the pattern: its size, then the play cursor while the song plays or
  // when the pattern shown is not the one shown last with the same size and position; otherwise
  // the user's selection stays. Repaints everything.
  void RefreshPatternGrid();
  // The next refresh shows the cursor whatever it shows (another pattern was chosen, or the
  // song was replaced and its patterns may sit where the old ones were).
  void ShowAnotherPattern() { Shown = {}; }
  // Moves the play cursor to the pattern's position: that column becomes the current one and
  // is scrolled into view, and the selection becomes the column below the beat scale. Cheap
  // when the position did not change, so posted step events that pile up cost one move.
  void UpdatePlayCursor();

  const TGridGeometry& Geometry() const { return Cells; }
  TGridRect Selection() const { return Selected; }
  // Held inside the selectable cells; repaints the cells that changed.
  void SetSelection(const TGridRect& rect);
  TGridCell CurrentCell() const { return Current; }
  // Makes `cell` current and scrolls it into view.
  void SetCurrentCell(TGridCell cell,
                      TGridGeometry::TReveal reveal = TGridGeometry::TReveal::Minimal);
  QPoint ScrollOffset() const;
  // The cell under a viewport point, or (-1, -1).
  TGridCell CellAt(QPoint viewportPoint) const;

  // Paints the cells that meet `region` (viewport coordinates) as the viewport shows them, at
  // the painter's device pixel ratio. The viewport's paint event runs this.
  void PaintCells(QPainter& painter, const QRegion& region);
  // One cell: its background by selection, then its image.
  void PatternGridDrawCell(QPainter& painter, TGridCell cell, const QRect& rect, bool selected);

  TCellImageCache& Images() { return ImageCache; }

 signals:
  // A mouse button went down or up over `cell` ((-1, -1) outside all cells).
  void CellPressed(TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void CellReleased(TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // The pointer moved over `cell` ((-1, -1) outside all cells).
  void CellHovered(TGridCell cell);
  // A key went down or up on the grid (before the grid's own handling), or the grid lost the
  // keyboard focus.
  void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
  void KeyUp(int key, bool autoRepeat);
  void FocusLost();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Arrow keys move the current cell; with Shift they stretch the selection from where it
  // started.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void UpdateScrollBars();
  void ScrollTo(QPoint offset);
  // While a drag is held beyond the edges of the scrolling part: scroll one column or row
  // towards the pointer and stretch the selection to the cell at the edge.
  void AutoScrollStep();
  void PaintRect(QPainter& painter, const QRect& rect);

  TSong* ShownSong = nullptr;
  int ShownPattern = 0;
  bool Editing = true;
  bool FancyLook = true;
  bool CursorEnabled = true;
  TGridGeometry Cells;
  TGridRect Selected;
  TGridCell Current{1, 1};
  // What the last refresh or cursor move showed: the selection is the user's only while this
  // stays the same.
  struct TShown {
    const TDrumPattern* Pattern = nullptr;
    int Index = -1, Columns = 0, Rows = 0, Position = -1;
    bool operator==(const TShown&) const = default;
  };
  TShown Shown;
  TCellImageCache ImageCache;
  bool Dragging = false;
  TGridCell DragAnchor;
  QPoint DragPoint;
  QTimer AutoScroll;
};
