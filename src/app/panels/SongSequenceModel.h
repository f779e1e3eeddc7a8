#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

class TSong;

// The rows of the song sequence list: one per sequence entry ("Index", "Pattern Name", "BPM",
// "Repeats", "Length"), or a single empty row while the sequence is empty. The rows are a
// snapshot taken by Refresh, so the view never reads the song while the timer thread plays it.
//
// An entry is dragged by its "Index" cell and dropped on another entry's "Index" cell. The
// model never moves rows itself: a drop only asks for the move (MoveRequested), and the rows
// change when the song has changed and Refresh runs.
class TSongSequenceModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { IndexColumn, NameColumn, BpmColumn, RepeatsColumn, LengthColumn, ColumnCount };
  static constexpr const char* MimeType = "application/x-ruxbeat-sequence-entry";

  explicit TSongSequenceModel(QObject* parent = nullptr);

  void Refresh(const TSong& song);
  // Rows that show an entry (0 while the sequence is empty, though one empty row shows).
  int EntryCount() const { return Entries; }
  bool IsEntryRow(int row) const { return row >= 0 && row < Entries; }
  // The text of the title row (-1) or of a row of cells.
  QString CellText(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  // The entry of the first "Index" cell among `indexes`; null when there is none.
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  // Only a drag of this model's own entry, only onto the "Index" cell of an entry row.
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  // Emits MoveRequested (nothing when dropped where it started); the rows stay as they are.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 signals:
  void MoveRequested(int fromIndex, int toIndex);

 private:
  // The entry a drag of this model carries, or -1.
  int DraggedEntry(const QMimeData* data) const;

  std::vector<std::array<QString, ColumnCount>> Rows;
  int Entries = 0;
  QByteArray Token;  // tells this model's drags from any other's
};
