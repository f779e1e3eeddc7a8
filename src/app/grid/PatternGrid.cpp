#include "app/grid/PatternGrid.h"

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
  horizontalScrollBar()->setSingleStep(TGridGeometry::ColumnPitch);
  verticalScrollBar()->setSingleStep(TGridGeometry::RowPitch);
  UpdateScrollBars();
}

TDrumPattern* TPatternGrid::Pattern() const {
  if (!ShownSong || ShownPattern < 0 || ShownPattern >= ShownSong->PatternCount()) return nullptr;
  return ShownSong->Patterns[ShownPattern];
}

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
  if (!pattern)
    Cells.SetSize(1, 1);
  else
    Cells.SetSize(pattern->StepCount() + 1, std::max(pattern->TrackCount, 1) + 1);
  UpdateScrollBars();
  viewport()->update();

  Selected = Cells.ClampSelection(Selected);
  if (Current.IsValid()) Current = Cells.ClampToSelectable(Current);
  if (!pattern) return;
  const bool playing = ShownSong->Playing;
  if (playing || (Selected.IsEmpty() && CursorEnabled)) {
    UpdatePlayCursor();
  } else if (Selected.IsEmpty()) {
    Current = Cells.ClampToSelectable({1, 1});
    Selected = {Current.Column, Current.Row, Current.Column, Current.Row};
  }
  if (!Current.IsValid()) Current = Cells.ClampToSelectable({1, 1});
}

void TPatternGrid::UpdatePlayCursor() {
  const TDrumPattern* pattern = Pattern();
  if (!pattern || !CursorEnabled) return;
  const int column = pattern->Position + 1;
  if (column < 1 || column >= Cells.ColumnCount()) return;
  const bool playing = ShownSong->Playing;
  SetCurrentCell({column, std::max(Current.Row, 1)},
                 playing ? TGridGeometry::TReveal::Page : TGridGeometry::TReveal::Minimal);
  SetSelection({column, 1, column, Cells.RowCount() - 1});
}

void TPatternGrid::SetSelection(const TGridRect& rect) {
  const TGridRect clamped = Cells.ClampSelection(rect);
  if (clamped == Selected) return;
  const QPoint scroll = ScrollOffset();
  viewport()->update(Cells.CellsRect(Selected, scroll));
  viewport()->update(Cells.CellsRect(clamped, scroll));
  Selected = clamped;
}

void TPatternGrid::SetCurrentCell(TGridCell cell, TGridGeometry::TReveal reveal) {
  const TGridCell clamped = Cells.ClampToSelectable(cell);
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
  horizontalScrollBar()->setPageStep(std::max(1, view.width() - TGridGeometry::FixedWidth()));
  verticalScrollBar()->setRange(0, max.y());
  verticalScrollBar()->setPageStep(std::max(1, view.height() - TGridGeometry::FixedHeight()));
}

void TPatternGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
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
  ImageCache.SetLook(FancyLook, painter.device()->devicePixelRatioF());
  for (const QRect& rect : region) PaintRect(painter, rect);
  painter.setClipping(false);
}

void TPatternGrid::PaintRect(QPainter& painter, const QRect& rect) {
  const QPoint scroll = ScrollOffset();
  const int fw = TGridGeometry::FixedWidth(), fh = TGridGeometry::FixedHeight();
  // Lines in silver where there are cells, white beyond the last column and row.
  const int contentRight = Cells.ColumnCount() > 1 ? Cells.ContentWidth() - scroll.x() : fw;
  const int contentBottom = Cells.RowCount() > 1 ? Cells.ContentHeight() - scroll.y() : fh;
  const QRect content(0, 0, contentRight, contentBottom);
  painter.setClipRect(rect);
  painter.fillRect(rect, White);
  painter.fillRect(rect & content, Silver);

  const auto [firstColumn, lastColumn] =
      Cells.ScrollingColumnsIn(rect.left(), rect.right() + 1, scroll.x());
  const auto [firstRow, lastRow] = Cells.ScrollingRowsIn(rect.top(), rect.bottom() + 1, scroll.y());
  const QRect scrolling(fw, fh, std::max(0, rect.right() + 1 - fw),
                        std::max(0, rect.bottom() + 1 - fh));
  auto paint = [&](int column, int row) {
    const TGridCell cell{column, row};
    PatternGridDrawCell(painter, cell, Cells.CellRect(cell, scroll), Selected.Contains(cell));
  };

  // Hit cells, then the beat scale and the headings over what scrolled beneath them.
  if (const QRect clip = rect & scrolling; !clip.isEmpty()) {
    painter.setClipRect(clip);
    for (int row = firstRow; row <= lastRow; ++row)
      for (int column = firstColumn; column <= lastColumn; ++column) paint(column, row);
  }
  if (const QRect clip = rect & QRect(fw, 0, scrolling.width(), fh); !clip.isEmpty()) {
    painter.setClipRect(clip);
    for (int column = firstColumn; column <= lastColumn; ++column) paint(column, 0);
  }
  if (const QRect clip = rect & QRect(0, fh, fw, scrolling.height()); !clip.isEmpty()) {
    painter.setClipRect(clip);
    for (int row = firstRow; row <= lastRow; ++row) paint(0, row);
  }
  if (const QRect clip = rect & QRect(0, 0, fw, fh); !clip.isEmpty()) {
    painter.setClipRect(clip);
    paint(0, 0);
  }
}

void TPatternGrid::PatternGridDrawCell(QPainter& painter, TGridCell cell, const QRect& rect,
                                       bool selected) {
  const int c = cell.Column, r = cell.Row;
  const QPoint inset = rect.topLeft() + QPoint(TCellImageCache::Margin, TCellImageCache::Margin);
  const TDrumPattern* pattern = Pattern();
  const bool fixed = pattern && (c == 0 || r == 0) && !(c == 0 && r == 0);
  if (!fixed)
    painter.fillRect(rect, !selected ? White : Editing ? EditingSelection : ViewingSelection);
  if (!pattern) return;

  if (c == 0 && r == 0) {
    painter.drawImage(rect.topLeft(),
                      ImageCache.PatternName(QString::fromStdString(pattern->Name)));
    return;
  }
  if (c == 0 || r == 0) painter.fillRect(rect, Silver);
  if (c == 0) {
    if (r - 1 >= pattern->TrackCount) return;  // the placeholder row of a pattern without tracks
    const TDrumInstrument* instrument = pattern->Tracks[r - 1]->Instrument;
    painter.drawImage(
        inset, instrument ? ImageCache.Instrument(true, QString::fromStdString(instrument->Name),
                                                  ColorFromColorRef(instrument->Color))
                          : ImageCache.Instrument(false, QString(), QColor()));
    return;
  }
  if (r == 0) {
    painter.drawImage(inset, ImageCache.BeatScale(c - 1, pattern->StepsPerBeat));
    return;
  }
  // A track without an instrument keeps its hits but shows none of them.
  if (r - 1 >= pattern->TrackCount) return;
  const TDrumTrack& track = *pattern->Tracks[r - 1];
  if (!track.Instrument || c - 1 >= TDrumTrack::MaxSteps) return;
  const TDrumHit* hit = track.Hits[c - 1].get();
  if (!hit) return;
  // A continuation slot is drawn from its own fields: the image shows it as part of a tuplet.
  painter.drawImage(inset, ImageCache.Hit(*hit, ColorFromColorRef(track.Instrument->Color)));
}

// --- Mouse ---------------------------------------------------------------------------------

void TPatternGrid::mousePressEvent(QMouseEvent* event) {
  const TGridCell cell = CellAt(event->position().toPoint());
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
  emit CellPressed(cell, event->button(), event->modifiers());
}

void TPatternGrid::mouseMoveEvent(QMouseEvent* event) {
  const TGridCell cell = CellAt(event->position().toPoint());
  if (Dragging && (event->buttons() & Qt::LeftButton) && cell.Column >= 1 && cell.Row >= 1) {
    SetCurrentCell(cell);
    SetSelection(Cells.SelectionBetween(DragAnchor, cell));
  }
  emit CellHovered(cell);
}

void TPatternGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Dragging = false;
  emit CellReleased(CellAt(event->position().toPoint()), event->button(), event->modifiers());
}
