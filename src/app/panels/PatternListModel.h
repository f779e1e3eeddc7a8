#pragma once

#include <QAbstractTableModel>

class TSong;

// The rows of the pattern list: one per pattern of the song, its name and its length; one
// empty row when the song has no pattern. Titles "Pattern Name" and "Length".
class TPatternListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TPatternListModel(QObject* parent = nullptr);

  // The song shown (null: nothing). Call Refresh after the song's patterns changed.
  void SetSong(const TSong* song);
  // Re-reads the song: rows added or removed, every text renewed.
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text of a cell, title row as row 0 and pattern i as row i + 1 (for column sizing).
  QString CellText(int row, int column) const;

 private:
  int PatternCount() const;

  const TSong* Song = nullptr;
  int Rows = 1;
};
