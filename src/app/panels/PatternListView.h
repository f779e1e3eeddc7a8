#pragma once

#include <QTableView>
#include <functional>

// The pattern list's view: whole rows, one title row, columns the user can widen. Whichever way
// the user moves the selected row (click, arrow keys, Home/End, page keys, the wheel) it says
// so with PatternChosen; rows shown by the program (ShowRow) say nothing. A right click selects
// the pattern under the pointer at once and, released where it was pressed, asks for the popup
// menu, also over the title row and the space below the rows.
class TPatternListView : public QTableView {
  Q_OBJECT
 public:
  explicit TPatternListView(QWidget* parent = nullptr);

  // Runs `change` of the model (rows may come and go), then selects `row` (a pattern index;
  // -1 for none); neither is reported.
  void ShowRow(int row, const std::function<void()>& change = {});
  // The row under the last mouse press: -1 for the title row, the row count for the space
  // below the rows.
  int DownRow() const { return PatternListDownRow; }

  void setModel(QAbstractItemModel* model) override;

 signals:
  void PatternChosen(int pattern);
  void PopupRequested(const QPoint& globalPos);

 protected:
  // The selected row stays: see KeepRowSelected.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int RowAt(const QPoint& viewportPos) const;
  bool IsPatternRow(int row) const;
  void CurrentRowChanged(const QModelIndex& current);

  int PatternListDownRow = 0x7fffffff;
  bool Showing = false;
  int WheelRest = 0;  // of a wheel turn smaller than one notch
};
