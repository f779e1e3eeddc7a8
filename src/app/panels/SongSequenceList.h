#pragma once

#include <QPoint>
#include <QTableView>
#include <functional>

class QDrag;
class TColumnFitter;
class TSongSequenceModel;

// The song sequence as a list: five columns of 80 pixels under a title row, rows 24 pixels
// high, whole-row selection, columns the user can widen. It owns its model.
//
// The list reports presses, releases and Up/Down releases by cell and leaves the decisions to
// its controller. A drag of an entry starts only where the controller armed one (a left press
// on an "Index" cell) once the pointer has moved 4 pixels; drops are judged by the model.
class TSongSequenceList : public QTableView {
  Q_OBJECT

 public:
  static constexpr int StartColumnWidth = 80;
  static constexpr int RowHeight = 24;
  static constexpr int DragDistance = 4;
  // The row of a cell below the last row.
  static constexpr int BelowRows = -1;

  // How a drag is carried out: QDrag::exec in the program; tests run the drop themselves.
  using TDragRunner = std::function<void(QDrag& drag)>;

  explicit TSongSequenceList(QWidget* parent = nullptr);

  TSongSequenceModel& Model() const { return *SequenceModel; }

  // (column, row) of the cell under `position` (viewport coordinates); the row is BelowRows
  // under the last row.
  QPoint CellAt(const QPoint& position) const;
  // The row of the selection, or -1.
  int SelectedRow() const;
  // Selects `row` and makes it current, without scrolling away from it.
  void SelectRow(int row);

  // A left press on the entry of `row` may become a drag: it does once the pointer moves
  // DragDistance pixels with the button held.
  void ArmDrag(int row);
  void SetDragRunner(TDragRunner runner) { DragRunner = std::move(runner); }

  // Sizes the columns to their texts with the pattern names taking the rest of the width, so
  // every title and value shows whole (see TColumnFitter); once the user resized a column,
  // only widens the columns whose texts need more room.
  void AutoSizeColumns();

 signals:
  void CellPressed(QPoint cell, Qt::MouseButton button);
  void CellReleased(QPoint cell, Qt::MouseButton button, QPoint globalPosition);
  // Up or Down was let go while the list had the focus.
  void UpDownReleased();

 protected:
  // The selected row stays: see KeepRowSelected.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool AcceptsDrop(QDropEvent& event) const;
  void StartDrag();

  TSongSequenceModel* SequenceModel;
  TColumnFitter* Columns;
  TDragRunner DragRunner;
  int ArmedRow = -1;
  QPoint PressPosition;
};
