/*
 * Lists the song's patterns by name and formatted duration in two columns. An empty song shows one
 * blank row that cannot be selected. SetSong resets the whole model. Refresh inserts or removes
 * rows only at the end and then marks every cell changed, so the selection on rows that remain
 * survives. CellText numbers the title as row 0, so headerData and the column fitter share one
 * source of text.
 */
#include "app/panels/PatternListModel.h"

#include "model/RuxbeatGlobal.h"
#include "model/Song.h"

TPatternListModel::TPatternListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TPatternListModel::SetSong(const TSong* song) {
  beginResetModel();
  Song = song;
  Rows = std::max(1, PatternCount());
  endResetModel();
}

int TPatternListModel::PatternCount() const {
  return Song ? Song->PatternCount() : 0;
}

void TPatternListModel::Refresh() {
  // Rows are added or removed at the end, so the selection of the rows that stay survives.
  const int rows = std::max(1, PatternCount());
  if (rows > Rows) {
    // With Rows 2 and 4 patterns, rows 2..3 are inserted.
    beginInsertRows({}, Rows, rows - 1);
    Rows = rows;
    endInsertRows();
  } else if (rows < Rows) {
    beginRemoveRows({}, rows, Rows - 1);
    Rows = rows;
    endRemoveRows();
  }
  // Column 1 is the last of the two columns.
  emit dataChanged(index(0, 0), index(Rows - 1, 1));
}

int TPatternListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Rows;
}

int TPatternListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QString TPatternListModel::CellText(int row, int column) const {
  if (row == 0) return column == 0 ? "Pattern Name" : "Length";
  const int pattern = row - 1;
  if (pattern >= PatternCount()) return {};
  const TDrumPattern& p = *Song->Patterns[pattern];
  return column == 0 ? QString::fromStdString(p.Name)
                     : QString::fromStdString(FormatPlaytime(p.Duration()));
}

QVariant TPatternListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // The model row is shifted by one because CellText's row 0 is the title.
  return CellText(index.row() + 1, index.column());
}

QVariant TPatternListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return CellText(0, section);
}

Qt::ItemFlags TPatternListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The empty row of a song without patterns cannot be chosen.
  if (index.row() >= PatternCount()) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
