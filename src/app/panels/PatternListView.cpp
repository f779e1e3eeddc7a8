/*
 * Pattern list view that emits PatternChosen only when the user changes the current row. ShowRow
 * sets Showing so that changes made by the program are not reported. Right presses on the body or
 * the header store PatternListDownRow. The release emits PopupRequested only on that same row,
 * where -1 means the title and the row count means the space below the rows. The wheel and
 * Home/End move by whole rows.
 */
#include "app/panels/PatternListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/panels/PanelStyle.h"

namespace {

// Marks a right press on the header, the -1 that DownRow reports.
constexpr int TitleRow = -1;

}  // namespace

TPatternListView::TPatternListView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::NoContextMenu);
  // The header is its own widget, so its mouse events reach this view only through eventFilter.
  horizontalHeader()->viewport()->installEventFilter(this);
}

void TPatternListView::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  // The connection is made after QTableView::setModel, which creates the selection model it needs.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { CurrentRowChanged(current); });
}

void TPatternListView::CurrentRowChanged(const QModelIndex& current) {
  if (Showing || !current.isValid() || !IsPatternRow(current.row())) return;
  emit PatternChosen(current.row());
}

void TPatternListView::ShowRow(int row, const std::function<void()>& change) {
  Showing = true;
  // Showing is set before change runs, so row changes caused by the model refresh are silent too.
  if (change) change();
  if (model() && IsPatternRow(row)) {
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  } else if (selectionModel()) {
    selectionModel()->clear();
  }
  Showing = false;
}

int TPatternListView::RowAt(const QPoint& viewportPos) const {
  const int row = rowAt(viewportPos.y());
  // rowAt gives -1 below the last row, and this maps it to the row count, so every press and
  // release in that space compare equal.
  return row < 0 && model() ? model()->rowCount() : row;
}

bool TPatternListView::IsPatternRow(int row) const {
  return model() && row >= 0 && row < model()->rowCount() &&
         (model()->flags(model()->index(row, 0)) & Qt::ItemIsSelectable);
}

QItemSelectionModel::SelectionFlags TPatternListView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
  return KeepRowSelected(QTableView::selectionCommand(index, event), index);
}

void TPatternListView::mousePressEvent(QMouseEvent* event) {
  PatternListDownRow = RowAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    if (IsPatternRow(PatternListDownRow)) {
      const QModelIndex index = model()->index(PatternListDownRow, 0);
      selectionModel()->setCurrentIndex(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void TPatternListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    // A release on another row, or a press on the header with a release in the body, opens no
    // menu.
    if (RowAt(event->position().toPoint()) != PatternListDownRow) return;
    emit PopupRequested(event->globalPosition().toPoint());
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

bool TPatternListView::eventFilter(QObject* watched, QEvent* event) {
  // The title row is the header: a right click there opens the popup menu too.
  if (watched == horizontalHeader()->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      if (event->type() == QEvent::MouseButtonPress) {
        PatternListDownRow = TitleRow;
      } else if (PatternListDownRow == TitleRow) {
        emit PopupRequested(mouse->globalPosition().toPoint());
      }
      // Right clicks on the header are consumed here and never reach the header.
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void TPatternListView::wheelEvent(QWheelEvent* event) {
  // The wheel moves the selection, one row per notch, as the arrow keys do.
  event->accept();
  if (!model() || model()->rowCount() == 0) return;
  WheelRest += event->angleDelta().y();
  // Deltas of 60 and then 90 add up to 150: one notch of 120 is used and 30 is kept for the next
  // turn.
  const int notches = WheelRest / QWheelEvent::DefaultDeltasPerStep;
  WheelRest -= notches * QWheelEvent::DefaultDeltasPerStep;
  if (notches == 0) return;
  const int current = currentIndex().isValid() ? currentIndex().row() : 0;
  // Turning the wheel away from the user gives a positive delta, which moves to a lower row. The
  // loop below steps back over rows that cannot be selected. An empty song's only row is such a
  // row, so nothing gets selected.
  int row = std::clamp(current - notches, 0, model()->rowCount() - 1);
  while (row > 0 && !IsPatternRow(row)) --row;
  if (row == current || !IsPatternRow(row)) return;
  const QModelIndex index = model()->index(row, 0);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

QModelIndex TPatternListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Home and End go to the first and last pattern: the rows are what the list is about, its
  // columns only show them.
  if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
    const int row = action == MoveHome ? 0 : model()->rowCount() - 1;
    // The column is kept so the cursor stays in the same column, and with SelectRows the whole row
    // gets selected.
    return model()->index(row, currentIndex().isValid() ? currentIndex().column() : 0);
  }
  return QTableView::moveCursor(action, modifiers);
}
