#pragma once

#include <QStringList>
#include <QTableView>

class TColumnFitter;
class TInstrumentListModel;
class TSong;

// The instrument list of the song panel: whole rows selected, columns the user can widen.
// A right press on an instrument row selects it at once; a right release on the cell it went
// down in (or below the rows) asks for the pop-up menu; a double click asks for editing; audio
// files dropped from the file manager are handed on.
class TInstrumentListView : public QTableView {
  Q_OBJECT
 public:
  static constexpr int InitialColumnWidth = 96;

  explicit TInstrumentListView(QWidget* parent = nullptr);

  TInstrumentListModel& Model() const { return *ListModel; }
  // Rebuilds the rows from `song` and fits the columns to their texts inside the list's width
  // (see TColumnFitter; once the user resized a column they only grow). The selected row stays
  // where it was, within the list.
  void Refresh(const TSong& song);
  // The selected row (the instrument's index), or -1.
  int SelectedRow() const;
  void SelectRow(int row);

 signals:
  void PopupRequested(QPoint globalPos);
  void EditRequested();
  // Local paths of the files dropped on the list.
  void FilesDropped(const QStringList& files);

 protected:
  // The selected row stays: see KeepRowSelected.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  static constexpr int SampleFilesColumn = 5;

  TInstrumentListModel* ListModel;
  TColumnFitter* Columns;  // owned by the list
  QModelIndex DownCell;    // under the last mouse press; invalid below the rows
  bool DownInside = false;
};
