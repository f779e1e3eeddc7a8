#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QTableView;

// Keeps the columns of a list whole inside its width: every column as wide as its widest text
// (title included) and one column, the names, taking what is left, at least as wide as its
// title, its longer texts cut short with "...". The fit follows the list's width as the window
// is resized.
//
// Once the user has resized a column by hand, the list is the user's: from then on columns
// only grow to fit new texts and none is narrowed.
class TColumnFitter : public QObject {
  Q_OBJECT
 public:
  // `text(row, column)` gives the texts of rows 0..rowCount()-1, row 0 being the titles.
  TColumnFitter(QTableView& grid, int stretchColumn, std::function<int()> rowCount,
                std::function<QString(int row, int column)> text);

  // Columns whose texts may be cut short too when the list is too narrow even for every
  // column's widest text (the instrument list in the window's default size): they share what
  // the other columns leave, in proportion to what they would need, rather than pushing
  // columns out of sight behind a scroll bar.
  void SetSqueezable(std::vector<int> columns) { Squeezable = std::move(columns); }

  // Sizes the columns for the list's current texts and width.
  void Fit();
  bool SizedByUser() const { return UserSized; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Narrows the squeezable columns of `widths` until all fit in `room` (each at least `least`).
  void Squeeze(std::vector<int>& widths, int room, int least) const;

  QTableView& Grid;
  // Compared with, never called: the filter still sees events while the grid is destroyed.
  const QObject* GridViewport;
  const QObject* HeaderViewport;
  int Stretch;
  std::function<int()> RowCount;
  std::function<QString(int, int)> Text;
  std::vector<int> Squeezable;
  bool Fitting = false;
  bool HeaderPressed = false;
  bool UserSized = false;
};
