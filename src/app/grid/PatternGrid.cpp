/*
 * A scroll area that draws the current pattern of a song as a grid: a corner cell with the pattern
 * name, a beat scale row, a column of track headings and the hit cells. Cells supplies geometry
 * (cell rectangles, clamping, scroll limits) and ImageCache the cell images. The pattern is looked
 * up anew through Pattern() each time, so after a song change RefreshPatternGrid must resize the
 * grid and clamp the selection and current cell. Mouse and key input moves the current cell and
 * the selection here and is also passed on as signals; dragging the left button past the hit area
 * starts a timer that keeps scrolling.
 */
#include "app/grid/PatternGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>

#include "graphics/ColorRef.h"
#include "model/Song.h"

TPatternGrid::TPatternGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("PatternGrid");
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Every pixel is painted by PaintCells; erasing first would only cost time.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  // While a drag is outside the hit area, each 50 ms tick scrolls one cell pitch, 20 cells a
  // second.
  AutoScroll.setInterval(50);
  connect(&AutoScroll, &QTimer::timeout, this, [this] { AutoScrollStep(); });
  // One arrow click of a scroll bar moves by exactly one cell.
  horizontalScrollBar()->setSingleStep(TGridGeometry::ColumnPitch);
  verticalScrollBar()->setSingleStep(TGridGeometry::RowPitch);
  UpdateScrollBars();
}

TDrumPattern* TPatternGrid::Pattern() const {
  // The index is checked against the current pattern count on each call, so a stale index gives
  // null.
  if (!ShownSong || ShownPattern < 0 || ShownPattern >= ShownSong->PatternCount()) return nullptr;
  return ShownSong->Patterns[ShownPattern];
}

// Only records the choice; RefreshPatternGrid sizes and repaints the grid.
void TPatternGrid::SetPattern(TSong* song, int patternIndex) {
  ShownSong = song;
  ShownPattern = patternIndex;
}

void TPatternGrid::SetEditingMode(bool on) {
  if (Editing == on) return;
  Editing = on;
  // Only selected cells change colour.
  if (!Selected.IsEmpty()) viewport()->update(Cells.CellsRect(Selected, ScrollOffset()));
}

void TPatternGrid::SetFancy(bool fancy) {
  if (FancyLook == fancy) return;
  FancyLook = fancy;
  viewport()->update();
}

void TPatternGrid::RefreshPatternGrid() {
  const TDrumPattern* pattern = Pattern();
  // Without a pattern only the corner cell remains.
  if (!pattern)
    Cells.SetSize(1, 1);
  else
    Cells.SetSize(pattern->StepCount() + 1, std::max(pattern->TrackCount, 1) + 1);
  UpdateScrollBars();
  viewport()->update();

  // The pattern object, index, size and play position, compared with the last refresh to tell
  // whether the same picture is being refreshed.
  const TShown now = pattern ? TShown{pattern, ShownPattern, Cells.ColumnCount(), Cells.RowCount(),
                                      pattern->Position}
                             : TShown{};
  const bool sameAsBefore = pattern && now == Shown;
  Shown = now;
  Selected = Cells.ClampSelection(Selected);
  if (Current.IsValid()) Current = Cells.ClampToSelectable(Current);
  if (!pattern) return;
  const bool playing = ShownSong->Playing;
  // While playing, or when the cursor follows play and the picture changed or nothing is selected,
  // the selection jumps to the play position; otherwise an empty selection becomes the first hit
  // cell.
  if (playing || (CursorEnabled && (!sameAsBefore || Selected.IsEmpty()))) {
    UpdatePlayCursor();
  } else if (Selected.IsEmpty()) {
    Current = Cells.ClampToSelectable({1, 1});
    Selected = {Current.Column, Current.Row, Current.Column, Current.Row};
  }
  // A last fallback for a refresh that left no current cell.
  if (!Current.IsValid()) Current = Cells.ClampToSelectable({1, 1});
}

void TPatternGrid::UpdatePlayCursor() {
  const TDrumPattern* pattern = Pattern();
  if (!pattern || !CursorEnabled) return;
  // Position is a step index and the grid column is one more: Position 0 is column 1.
  const int column = pattern->Position + 1;
  if (column < 1 || column >= Cells.ColumnCount()) return;
  // Recording the new position keeps the next refresh from taking the moved cursor for a changed
  // picture.
  if (Shown.Pattern == pattern) Shown.Position = pattern->Position;
  const bool playing = ShownSong->Playing;
  // The row is kept, but at least 1, since row 0 is the beat scale.
  SetCurrentCell({column, std::max(Current.Row, 1)},
                 playing ? TGridGeometry::TReveal::Page : TGridGeometry::TReveal::Minimal);
  // The cursor selection spans the column from the first track row to the last row.
  SetSelection({column, 1, column, Cells.RowCount() - 1});
}

void TPatternGrid::SetSelection(const TGridRect& rect) {
  const TGridRect clamped = Cells.ClampSelection(rect);
  if (clamped == Selected) return;
  const QPoint scroll = ScrollOffset();
  // Both the old and the new rectangle are repainted, so cells leaving the selection lose its
  // colour and those entering gain it.
  viewport()->update(Cells.CellsRect(Selected, scroll));
  viewport()->update(Cells.CellsRect(clamped, scroll));
  Selected = clamped;
}

void TPatternGrid::SetCurrentCell(TGridCell cell, TGridGeometry::TReveal reveal) {
  const TGridCell clamped = Cells.ClampToSelectable(cell);
  // When no cell can be selected, the current cell and the scroll stay as they are.
  if (!clamped.IsValid()) return;
  Current = clamped;
  ScrollTo(Cells.ScrollToShow(Current, ScrollOffset(), viewport()->size(), reveal));
}

QPoint TPatternGrid::ScrollOffset() const {
  return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

TGridCell TPatternGrid::CellAt(QPoint viewportPoint) const {
  return Cells.CellAt(viewportPoint, ScrollOffset());
}

void TPatternGrid::ScrollTo(QPoint offset) {
  horizontalScrollBar()->setValue(offset.x());
  verticalScrollBar()->setValue(offset.y());
}

void TPatternGrid::UpdateScrollBars() {
  const QSize view = viewport()->size();
  const QPoint max = Cells.MaxScroll(view);
  horizontalScrollBar()->setRange(0, max.x());
  // A page is the visible scrolling part without the fixed headings or beat scale, at least 1 for
  // a viewport smaller than those.
  horizontalScrollBar()->setPageStep(std::max(1, view.width() - TGridGeometry::FixedWidth()));
  verticalScrollBar()->setRange(0, max.y());
  verticalScrollBar()->setPageStep(std::max(1, view.height() - TGridGeometry::FixedHeight()));
}

void TPatternGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new viewport size changes the largest scroll offset.
  UpdateScrollBars();
}

void TPatternGrid::scrollContentsBy(int dx, int dy) {
  // Only the scrolling part moves: the beat scale moves with a horizontal scroll, the headings
  // with a vertical one, and the corner never. The viewport blits what stays visible and paints
  // only the strip that scrolled in.
  QWidget* view = viewport();
  const int fw = TGridGeometry::FixedWidth(), fh = TGridGeometry::FixedHeight();
  if (dx != 0 && dy == 0)
    view->scroll(dx, 0, QRect(fw, 0, std::max(0, view->width() - fw), view->height()));
  else if (dy != 0 && dx == 0)
    view->scroll(0, dy, QRect(0, fh, view->width(), std::max(0, view->height() - fh)));
  else
    view->update();
}

// --- Painting ------------------------------------------------------------------------------

void TPatternGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  PaintCells(painter, event->region());
}

void TPatternGrid::PaintCells(QPainter& painter, const QRegion& region) {
  // The cache is told the look and the device pixel ratio each paint, so its images match the
  // screen they are drawn on.
  ImageCache.SetLook(FancyLook, painter.device()->devicePixelRatioF());
  for (const QRect& rect : region) PaintRect(painter, rect);
  painter.setClipping(false);
}

void TPatternGrid::PaintRect(QPainter& painter, const QRect& rect) {
  const QPoint scroll = ScrollOffset();
  const int fw = TGridGeometry::FixedWidth(), fh = TGridGeometry::FixedHeight();
  // White beyond the last column and row; every pixel inside is a cell or a line.
  const int contentRight = Cells.ColumnCount() > 1 ? Cells.ContentWidth() - scroll.x() : fw;
  const int contentBottom = Cells.RowCount() > 1 ? Cells.ContentHeight() - scroll.y() : fh;
  painter.setClipRect(rect);
  painter.fillRect(
      rect & QRect(contentRight, rect.top(), rect.right() + 1 - contentRight, rect.height()),
      White);
  // Below the content only as far as contentRight, since the area to its right was filled just
  // above.
  painter.fillRect(rect & QRect(rect.left(), contentBottom, contentRight - rect.left(),
                                rect.bottom() + 1 - contentBottom),
                   White);

  // Only the columns and rows meeting this rectangle are drawn.
  const auto [firstColumn, lastColumn] =
      Cells.ScrollingColumnsIn(rect.left(), rect.right() + 1, scroll.x());
  const auto [firstRow, lastRow] = Cells.ScrollingRowsIn(rect.top(), rect.bottom() + 1, scroll.y());
  const QRect scrolling(fw, fh, std::max(0, rect.right() + 1 - fw),
                        std::max(0, rect.bottom() + 1 - fh));
  // One part of the grid, inside `clip`: row by row, each cell with the line to its right, then
  // the line below the row. Painting a line while the pixels beside it were just written keeps
  // the work in the cache; a full-height vertical line drawn afterwards touches one cache line
  // per device pixel row of a picture that no longer fits in it.
  auto paintPart = [&](const QRect& part, int c0, int c1, int r0, int r1) {
    const QRect clip = rect & part;
    if (clip.isEmpty()) return;
    painter.setClipRect(clip);
    const int right = std::min(clip.right() + 1, contentRight);
    for (int row = r0; row <= r1; ++row) {
      for (int column = c0; column <= c1; ++column) {
        const TGridCell cell{column, row};
        const QRect cellRect = Cells.CellRect(cell, scroll);
        PatternGridDrawCell(painter, cell, cellRect, Selected.Contains(cell));
        // The one-pixel line at the right of each cell.
        painter.fillRect(QRect(cellRect.right() + 1, cellRect.top(), 1, cellRect.height()), Silver);
      }
      const int y = Cells.CellRect({0, row}, scroll).bottom() + 1;
      // The line below a row stops at contentRight, so the white area beyond the last column stays
      // white.
      painter.fillRect(QRect(clip.left(), y, right - clip.left(), 1), Silver);
    }
  };

  // Hit cells, then the beat scale and the headings over what scrolled beneath them.
  paintPart(scrolling, firstColumn, lastColumn, firstRow, lastRow);
  // The beat scale over the scrolling columns, then the headings over the scrolling rows, then the
  // corner that never scrolls.
  paintPart(QRect(fw, 0, scrolling.width(), fh), firstColumn, lastColumn, 0, 0);
  paintPart(QRect(0, fh, fw, scrolling.height()), 0, 0, firstRow, lastRow);
  paintPart(QRect(0, 0, fw, fh), 0, 0, 0, 0);
}

void TPatternGrid::PatternGridDrawCell(QPainter& painter, TGridCell cell, const QRect& rect,
                                       bool selected) {
  const int c = cell.Column, r = cell.Row;
  // Unselected cells are white; selected ones take the editing or viewing selection colour.
  const QColor& background = !selected ? White : Editing ? EditingSelection : ViewingSelection;
  const TDrumPattern* pattern = Pattern();
  if (!pattern) {
    painter.fillRect(rect, background);
    return;
  }
  if (c == 0 && r == 0) {
    painter.drawImage(rect.topLeft(),
                      ImageCache.PatternName(QString::fromStdString(pattern->Name)));
    return;
  }
  // The cached cells carry their background, so each is one copy.
  if (c == 0) {
    // The placeholder row of a pattern without tracks shows the silver fill alone.
    if (r - 1 >= pattern->TrackCount) {
      painter.fillRect(rect, Silver);
      return;
    }
    // A heading without an instrument still gets a cached image, drawn without name or colour.
    const TDrumInstrument* instrument = pattern->Tracks[r - 1]->Instrument;
    painter.drawImage(rect.topLeft(),
                      instrument
                          ? ImageCache.Instrument(true, QString::fromStdString(instrument->Name),
                                                  ColorFromColorRef(instrument->Color), Silver)
                          : ImageCache.Instrument(false, QString(), QColor(), Silver));
    return;
  }
  if (r == 0) {
    // The beat scale image of step c - 1 depends on the pattern's steps per beat.
    painter.drawImage(rect.topLeft(), ImageCache.BeatScale(c - 1, pattern->StepsPerBeat, Silver));
    return;
  }
  // A track without an instrument keeps its hits but shows none of them.
  const TDrumTrack* track = r - 1 < pattern->TrackCount ? pattern->Tracks[r - 1].get() : nullptr;
  // The MaxSteps bound keeps the index inside the track's Hits.
  const TDrumHit* hit = track && track->Instrument && c - 1 < TDrumTrack::MaxSteps
                            ? track->Hits[c - 1].get()
                            : nullptr;
  if (!hit) {
    painter.fillRect(rect, background);
    return;
  }
  // A continuation slot is drawn from its own fields: the image shows it as part of a tuplet.
  painter.drawImage(rect.topLeft(),
                    ImageCache.Hit(*hit, ColorFromColorRef(track->Instrument->Color), background));
  // Outside editing mode the selection is the play cursor: over a column of hits its gray
  // margins alone are lost among the images, so the images are veiled in the same gray.
  if (selected && !Editing) painter.fillRect(rect.adjusted(2, 2, -2, -2), CursorVeil);
}

// --- Mouse ---------------------------------------------------------------------------------

void TPatternGrid::mousePressEvent(QMouseEvent* event) {
  const TGridCell cell = CellAt(event->position().toPoint());
  // Only hit cells (column and row at least 1) start a selection; the corner, beat scale and
  // headings only emit the signal.
  if (event->button() == Qt::LeftButton && cell.Column >= 1 && cell.Row >= 1) {
    // Pressing starts a selection at the cell; dragging stretches it.
    Dragging = true;
    DragAnchor = cell;
    SetCurrentCell(cell);
    SetSelection({cell.Column, cell.Row, cell.Column, cell.Row});
  } else if (event->button() == Qt::RightButton && cell.Column >= 1 && cell.Row >= 1) {
    SetCurrentCell(cell);
    SetSelection({cell.Column, cell.Row, cell.Column, cell.Row});
  }
  // Emitted for every press, inside or outside the cells, so clicks on the beat scale and headings
  // can be handled too.
  emit CellPressed(cell, event->button(), event->modifiers());
}

void TPatternGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const TGridCell cell = CellAt(point);
  // Besides Dragging, the left button must still be down in this move.
  if (Dragging && (event->buttons() & Qt::LeftButton)) {
    DragPoint = point;
    const QRect scrolling(TGridGeometry::FixedWidth(), TGridGeometry::FixedHeight(),
                          viewport()->width() - TGridGeometry::FixedWidth(),
                          viewport()->height() - TGridGeometry::FixedHeight());
    // Past the hit area one step scrolls at once; the timer then repeats it while the pointer
    // stays out.
    if (!scrolling.contains(point)) {
      AutoScrollStep();
      if (!AutoScroll.isActive()) AutoScroll.start();
    } else {
      // Back inside, scrolling stops and the selection follows the cell under the pointer.
      AutoScroll.stop();
      if (cell.Column >= 1 && cell.Row >= 1) {
        SetCurrentCell(cell);
        SetSelection(Cells.SelectionBetween(DragAnchor, cell));
      }
    }
  }
  // Emitted on every move, with or without a button.
  emit CellHovered(cell);
}

void TPatternGrid::AutoScrollStep() {
  // A tick after the release has ended the drag only stops the timer.
  if (!Dragging) {
    AutoScroll.stop();
    return;
  }
  const int fw = TGridGeometry::FixedWidth(), fh = TGridGeometry::FixedHeight();
  const QSize view = viewport()->size();
  // Left of the hit area scrolls back one column, at or past the right edge forward one; between
  // them nothing moves horizontally.
  const int dx = DragPoint.x() < fw              ? -TGridGeometry::ColumnPitch
                 : DragPoint.x() >= view.width() ? TGridGeometry::ColumnPitch
                                                 : 0;
  const int dy = DragPoint.y() < fh               ? -TGridGeometry::RowPitch
                 : DragPoint.y() >= view.height() ? TGridGeometry::RowPitch
                                                  : 0;
  // ClampScroll keeps the offset within the scroll range at either end.
  ScrollTo(Cells.ClampScroll(ScrollOffset() + QPoint(dx, dy), view));
  // The cell at the edge the pointer went past, as far as the grid goes.
  const QPoint edge(std::clamp(DragPoint.x(), fw, std::max(fw, view.width() - 1)),
                    std::clamp(DragPoint.y(), fh, std::max(fh, view.height() - 1)));
  const QPoint content = edge + ScrollOffset();
  // Content x of FixedWidth plus 2 ColumnPitch gives column 3.
  const TGridCell cell =
      Cells.ClampToSelectable({1 + (content.x() - fw) / TGridGeometry::ColumnPitch,
                               1 + (content.y() - fh) / TGridGeometry::RowPitch});
  if (!cell.IsValid()) return;
  // Current is set directly, so only the step above moves the view.
  Current = cell;
  SetSelection(Cells.SelectionBetween(DragAnchor, cell));
}

void TPatternGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Only a left release ends a drag; other buttons never start one.
    Dragging = false;
    AutoScroll.stop();
  }
  // The release cell is passed on with the button, to be compared with the cell of the press.
  emit CellReleased(CellAt(event->position().toPoint()), event->button(), event->modifiers());
}

// --- Keys ----------------------------------------------------------------------------------

void TPatternGrid::keyPressEvent(QKeyEvent* event) {
  // Emitted for every key, arrows included, before the arrows are handled here.
  emit KeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
  int dc = 0, dr = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      dc = -1;
      break;
    case Qt::Key_Right:
      dc = 1;
      break;
    case Qt::Key_Up:
      dr = -1;
      break;
    case Qt::Key_Down:
      dr = 1;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  // Without a current cell, arrows move from the first selectable cell.
  const TGridCell from = Current.IsValid() ? Current : Cells.ClampToSelectable({1, 1});
  const TGridCell to = Cells.ClampToSelectable({from.Column + dc, from.Row + dr});
  if (!to.IsValid()) return;
  // Shift stretches from the anchor only while it is valid and inside the selection; otherwise the
  // anchor moves too and one cell is selected. From (2, 2), Shift with Right twice selects (2, 2)
  // to (4, 2).
  if (!event->modifiers().testFlag(Qt::ShiftModifier) || !DragAnchor.IsValid() ||
      !Selected.Contains(DragAnchor))
    DragAnchor = to;
  SetCurrentCell(to);
  SetSelection(Cells.SelectionBetween(DragAnchor, to));
}

void TPatternGrid::keyReleaseEvent(QKeyEvent* event) {
  // The repeat flag lets a receiver ignore releases of auto-repeat.
  emit KeyUp(event->key(), event->isAutoRepeat());
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TPatternGrid::focusOutEvent(QFocusEvent* event) {
  // Announced before the base class handles the focus loss.
  emit FocusLost();
  QAbstractScrollArea::focusOutEvent(event);
}
