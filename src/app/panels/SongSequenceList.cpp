/*
 * Implements the sequence list view. The view keeps the row press and release cells, arms and runs
 * entry drags, and accepts only drops the model approves. Mouse presses and releases are first
 * handled by QTableView and then reported as cells through signals. A drag of an entry starts only
 * if the controller armed that row during the press and the pointer has moved DragDistance. The
 * drag's data comes from the model, and dropping hands it back to the model, which decides whether
 * to accept it and where the entry lands. TColumnFitter sizes the columns from the model's cell
 * texts plus the title row.
 */
#include "app/panels/SongSequenceList.h"

#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <utility>
#include <vector>

#include "app/panels/ColumnFitter.h"
#include "app/panels/PanelStyle.h"
#include "app/panels/SongSequenceModel.h"

TSongSequenceList::TSongSequenceList(QWidget* parent)
    : QTableView(parent), SequenceModel(new TSongSequenceModel(this)) {
  setObjectName("SongSequenceList");
  StyleStringGrid(*this);
  setModel(SequenceModel);
  // The titles are no buttons: a click on one would select a column of a row-wise list.
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setDefaultSectionSize(StartColumnWidth);
  for (int column = 0; column < SequenceModel->columnCount(); ++column)
    horizontalHeader()->resizeSection(column, StartColumnWidth);
  verticalHeader()->setMinimumSectionSize(RowHeight);
  verticalHeader()->setDefaultSectionSize(RowHeight);
  // Fixed row heights keep every row at RowHeight, whatever the font.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Drags are started here, not by the item view, which would start one from any cell of the
  // selected row.
  setDragEnabled(false);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // The default runner blocks in exec until the drop or cancel. Tests can replace it through
  // SetDragRunner.
  DragRunner = [](QDrag& drag) { drag.exec(Qt::MoveAction); };
  // Row 0 is the title row.
  Columns = new TColumnFitter(
      *this, TSongSequenceModel::NameColumn, [this] { return SequenceModel->rowCount() + 1; },
      [this](int row, int column) { return SequenceModel->CellText(row - 1, column); });
}

QPoint TSongSequenceList::CellAt(const QPoint& position) const {
  const QModelIndex index = indexAt(position);
  if (index.isValid()) return {index.column(), index.row()};
  // Past the last column, columnAt gives -1, so the column part of the cell can also be -1.
  return {columnAt(position.x()), BelowRows};
}

int TSongSequenceList::SelectedRow() const {
  if (selectionModel() == nullptr) return -1;
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TSongSequenceList::SelectRow(int row) {
  if (row < 0 || row >= SequenceModel->rowCount()) return;
  const QModelIndex current = currentIndex();
  // The current column is kept, so the focus stays in the same column when the row changes.
  const int column = current.isValid() ? current.column() : 0;
  selectionModel()->setCurrentIndex(
      SequenceModel->index(row, column),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(SequenceModel->index(row, column));
}

void TSongSequenceList::ArmDrag(int row) {
  ArmedRow = row;
}

void TSongSequenceList::AutoSizeColumns() {
  Columns->Fit();
}

QItemSelectionModel::SelectionFlags TSongSequenceList::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const {
  return KeepRowSelected(QTableView::selectionCommand(index, event), index);
}

void TSongSequenceList::mousePressEvent(QMouseEvent* event) {
  // The arm is cleared before QTableView and the signal run, so only an ArmDrag called from the
  // CellPressed handler during this press can arm a drag.
  ArmedRow = -1;
  PressPosition = event->position().toPoint();
  // The cell is taken before the base handler runs, which may scroll the view.
  const QPoint cell = CellAt(PressPosition);
  QTableView::mousePressEvent(event);
  emit CellPressed(cell, event->button());
}

void TSongSequenceList::mouseMoveEvent(QMouseEvent* event) {
  if (ArmedRow >= 0 && (event->buttons() & Qt::LeftButton)) {
    // The distance is Manhattan: moving 3 pixels right and 1 pixel down sums to 4 and starts the
    // drag.
    if ((event->position().toPoint() - PressPosition).manhattanLength() >= DragDistance)
      StartDrag();
    // While a drag may start, the pointer does not drag the selection along.
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void TSongSequenceList::mouseReleaseEvent(QMouseEvent* event) {
  ArmedRow = -1;
  const QPoint cell = CellAt(event->position().toPoint());
  // The signal follows the base handler, so the controller sees the selection as the release left
  // it.
  QTableView::mouseReleaseEvent(event);
  emit CellReleased(cell, event->button(), event->globalPosition().toPoint());
}

void TSongSequenceList::keyReleaseEvent(QKeyEvent* event) {
  QTableView::keyReleaseEvent(event);
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) emit UpDownReleased();
}

void TSongSequenceList::StartDrag() {
  // Disarming first sends later moves back to QTableView once the drag is over.
  const int row = std::exchange(ArmedRow, -1);
  QMimeData* data = SequenceModel->mimeData({SequenceModel->index(row, 0)});
  if (data == nullptr) return;
  // On the heap: the drag manager may delete it later itself.
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  DragRunner(*drag);
  // deleteLater lets the drag object outlive the runner's call without a delete racing the drag
  // machinery.
  drag->deleteLater();
  // The drag took the button's release: the press is over.
  setState(NoState);
}

bool TSongSequenceList::AcceptsDrop(QDropEvent& event) const {
  const QModelIndex target = indexAt(event.position().toPoint());
  // The target index is passed as the parent with row and column -1. For example, a drop below the
  // rows gives an invalid index, and the model decides whether that is allowed.
  return SequenceModel->canDropMimeData(event.mimeData(), Qt::MoveAction, -1, -1, target);
}

void TSongSequenceList::dragEnterEvent(QDragEnterEvent* event) {
  // Entering may happen over a cell that takes no drop; the moves decide.
  if (event->mimeData() != nullptr && event->mimeData()->hasFormat(TSongSequenceModel::MimeType)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TSongSequenceList::dragMoveEvent(QDragMoveEvent* event) {
  if (AcceptsDrop(*event)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TSongSequenceList::dropEvent(QDropEvent* event) {
  if (!AcceptsDrop(*event)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  // The drop is accepted before the model moves the entry, and the same target rule as in
  // dragMoveEvent is used.
  event->accept();
  const QModelIndex target = indexAt(event->position().toPoint());
  SequenceModel->dropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, target);
}
