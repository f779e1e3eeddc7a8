/*
 * Shows the song's instruments in a table over TInstrumentListModel, with widths kept by a
 * TColumnFitter that reads a title row plus the model's rows. Refresh points the model at the
 * song, resets it, restores the selected row within the new count and then refits the columns. A
 * mouse press stores DownCell and DownInside so that a right release can decide whether to emit
 * PopupRequested. A left double click emits EditRequested, and a drop that carries local files
 * emits FilesDropped.
 */
#include "app/panels/InstrumentListView.h"

#include <algorithm>

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

#include "app/logic/DroppedFiles.h"
#include "app/panels/ColumnFitter.h"
#include "app/panels/InstrumentListModel.h"
#include "app/panels/PanelStyle.h"

TInstrumentListView::TInstrumentListView(QWidget* parent)
    : QTableView(parent), ListModel(new TInstrumentListModel(this)) {
  setObjectName("InstrumentList");
  setModel(ListModel);
  StyleStringGrid(*this);
  horizontalHeader()->setDefaultSectionSize(InitialColumnWidth);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  // The song panel is narrow: the sample files take what the other columns leave, and where
  // even that is too little the texts are cut short rather than scrolled out of sight. The
  // index and the volume always show whole. Row 0 is the title row.
  Columns = new TColumnFitter(
      *this, SampleFilesColumn, [this] { return ListModel->rowCount() + 1; },
      [this](int row, int column) {
        // Fitter row 0 is the title and fitter row r is model row r - 1, which is why the row
        // count given above is the model's plus one.
        return row == 0 ? TInstrumentListModel::Title(column)
                        : ListModel->index(row - 1, column).data().toString();
      });
  // Column 0 (index) and column 2 (volume) are left out of this set, so they are not shortened.
  Columns->SetSqueezable({1, 3, 4, SampleFilesColumn});
  // A title cut short keeps its beginning, as the cells do, rather than its middle.
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TInstrumentListView::Refresh(const TSong& song) {
  // The row is read before the model reset, because the reset clears the selection.
  const int selected = SelectedRow();
  ListModel->SetSong(&song);
  ListModel->Refresh();
  if (selected >= 0 && ListModel->InstrumentCount() > 0)
    SelectRow(std::min(selected, ListModel->InstrumentCount() - 1));
  Columns->Fit();
}

int TInstrumentListView::SelectedRow() const {
  const QModelIndexList rows =
      selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TInstrumentListView::SelectRow(int row) {
  // rowCount is never below one, so row 0 of an empty song passes this check.
  if (row < 0 || row >= ListModel->rowCount()) return;
  setCurrentIndex(ListModel->index(row, 0));
  selectRow(row);
}

QItemSelectionModel::SelectionFlags TInstrumentListView::selectionCommand(
    const QModelIndex& index, const QEvent* event) const {
  return KeepRowSelected(QTableView::selectionCommand(index, event), index);
}

void TInstrumentListView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  DownCell = indexAt(pos);
  DownInside = viewport()->rect().contains(pos);
  if (event->button() == Qt::RightButton) {
    // The placeholder row of an empty song is not selected by a right press.
    if (DownCell.isValid() && DownCell.row() < ListModel->InstrumentCount())
      SelectRow(DownCell.row());
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void TInstrumentListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  const QPoint pos = event->position().toPoint();
  const QModelIndex cell = indexAt(pos);
  // A valid release cell must equal the pressed cell. Below the rows, both the press and the
  // release must be inside the viewport and outside any cell.
  const bool sameCell = cell.isValid()
                            ? cell == DownCell
                            : !DownCell.isValid() && DownInside && viewport()->rect().contains(pos);
  const bool onInstrument = cell.isValid() && cell.row() < ListModel->InstrumentCount();
  // The menu opens over an instrument row or over empty space, but not over the placeholder row.
  if (sameCell && (onInstrument || !cell.isValid()))
    emit PopupRequested(event->globalPosition().toPoint());
}

void TInstrumentListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit EditRequested();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TInstrumentListView::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedLocalFiles(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void TInstrumentListView::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedLocalFiles(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void TInstrumentListView::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedLocalFiles(event->mimeData());
  if (files.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit FilesDropped(files);
}
