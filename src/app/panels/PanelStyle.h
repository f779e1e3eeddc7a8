#pragma once

#include <QItemSelectionModel>
#include <QString>
#include <functional>

class QFrame;
class QTableView;
class QWidget;

// The look shared by the main window's panels: a raised frame over the window's texture.
void StylePanel(QFrame& panel);

// A list of the panels: one title row, whole-row selection, columns the user can resize, grid
// lines, no row numbers.
void StyleStringGrid(QTableView& grid);

// A list's selected row stays selected whatever the mouse does: a press on the empty space
// below the rows, or Ctrl on the selected row, would otherwise leave no row selected, and the
// commands that act on the selected row would silently do nothing. `flags` is what the view
// itself would do for `index`; the result is what a list of the panels does.
QItemSelectionModel::SelectionFlags KeepRowSelected(QItemSelectionModel::SelectionFlags flags,
                                                    const QModelIndex& index);

// Widens the columns of `grid` whose texts no longer fit, title row (row 0) included; a column
// is never narrowed, so one the user widened keeps its width. `text(row, column)` gives the
// texts of rows 0..rowCount-1.
void GrowColumnsToFit(QTableView& grid, int rowCount,
                      const std::function<QString(int row, int column)>& text);

// Narrows the font of `widget` (a label, check box or radio button placed by pixel) until its
// caption, after the box or circle in front of it, fits in `room` pixels from its left edge (see
// CondensedStretch). Where the caption fits, the font stays as it is. A label is then sized to
// its caption.
void FitCaption(QWidget& widget, int room);
