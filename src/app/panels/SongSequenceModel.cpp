/*
 * Builds the rows of the song sequence table as text and serves them to a Qt view, together with
 * dragging one entry onto another. Refresh is the only writer of Rows and Entries. Everything else
 * reads them: data and headerData go through CellText, and flags, mimeData and the drop checks use
 * IsEntryRow. A drag carries this model's Token and the row number. DraggedEntry reads them back
 * and checks both. dropMimeData only emits MoveRequested, so the rows stay as they are until the
 * song changes and Refresh runs again.
 */
#include "app/panels/SongSequenceModel.h"

#include <QMimeData>
#include <QUuid>

#include "model/RuxbeatGlobal.h"
#include "model/Song.h"

namespace {

// One title per TColumn value, in the same order; CellText returns these for row -1.
const std::array<const char*, TSongSequenceModel::ColumnCount> Titles = {
    "Index", "Pattern Name", "BPM", "Repeats", "Length"};

}  // namespace

// Rows starts with the one empty row an empty sequence shows, so it agrees with Entries being 0.
// The Token is random for each model, so DraggedEntry turns down drags that come from another
// instance.
TSongSequenceModel::TSongSequenceModel(QObject* parent)
    : QAbstractTableModel(parent), Rows(1), Token(QUuid::createUuid().toByteArray()) {}

void TSongSequenceModel::Refresh(const TSong& song) {
  std::vector<std::array<QString, ColumnCount>> rows;
  const int length = song.SequenceLength;
  for (int i = 0; i < length; ++i) {
    const SequenceEntry& entry = song.Sequence[i];
    std::array<QString, ColumnCount> row;
    row[IndexColumn] = QString::number(i);
    row[RepeatsColumn] = QString::number(entry.Repeats);
    row[LengthColumn] = QString::fromStdString(FormatPlaytime(song.EntryPlaytime(i)));
    // The song keeps entries on existing patterns; a row never reads past its pattern list.
    if (entry.PatternIndex >= 0 && entry.PatternIndex < song.PatternCount()) {
      const TDrumPattern& pattern = *song.Patterns[entry.PatternIndex];
      row[NameColumn] = QString::fromStdString(pattern.Name);
      // When the entry's pattern index is out of range, the Name and BPM cells stay empty while
      // the other cells are still filled.
      row[BpmColumn] = QString::number(pattern.Tempo.load());
    }
    rows.push_back(std::move(row));
  }
  // Entries is taken before the empty row is added, so IsEntryRow never counts that empty row as
  // an entry.
  Entries = length;
  // The table always keeps at least one row, which also keeps index(newCount - 1, ...) below
  // valid.
  if (rows.empty()) rows.emplace_back();

  // Rows are added or taken at the end and the rest changed in place, so the view keeps its
  // selection and scroll position.
  const int oldCount = static_cast<int>(Rows.size());
  const int newCount = static_cast<int>(rows.size());
  // Example: 3 old rows and 5 new announces rows 3..4 as inserted; 5 old rows and 2 new announces
  // rows 2..4 as removed. Rows that stay are refreshed by the dataChanged below.
  if (newCount > oldCount) {
    beginInsertRows(QModelIndex(), oldCount, newCount - 1);
    Rows = std::move(rows);
    endInsertRows();
  } else if (newCount < oldCount) {
    beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
    Rows = std::move(rows);
    endRemoveRows();
  } else {
    Rows = std::move(rows);
  }
  // This covers every row, because rows kept in place may show new text.
  emit dataChanged(index(0, 0), index(newCount - 1, ColumnCount - 1), {Qt::DisplayRole});
}

QString TSongSequenceModel::CellText(int row, int column) const {
  if (column < 0 || column >= ColumnCount) return {};
  if (row == -1) return Titles[column];
  if (row < 0 || row >= static_cast<int>(Rows.size())) return {};
  return Rows[row][column];
}

int TSongSequenceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TSongSequenceModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSongSequenceModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return CellText(index.row(), index.column());
}

QVariant TSongSequenceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return CellText(-1, section);
}

Qt::ItemFlags TSongSequenceModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only the "Index" cell of a real entry can be dragged or dropped on; the empty row and the
  // other columns cannot.
  if (IsEntryRow(index.row()) && index.column() == IndexColumn)
    result |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  return result;
}

QStringList TSongSequenceModel::mimeTypes() const {
  return {MimeType};
}

QMimeData* TSongSequenceModel::mimeData(const QModelIndexList& indexes) const {
  for (const QModelIndex& index : indexes) {
    // Cells of other models or columns and the empty row are skipped, and only the first fitting
    // index is used. A selection with no such cell gives null, and then no drag starts.
    if (index.model() != this || index.column() != IndexColumn || !IsEntryRow(index.row()))
      continue;
    auto* data = new QMimeData;
    // The payload is the token, a space, then the row, for example "<token> 3".
    data->setData(MimeType, Token + ' ' + QByteArray::number(index.row()));
    return data;
  }
  return nullptr;
}

int TSongSequenceModel::DraggedEntry(const QMimeData* data) const {
  if (data == nullptr || !data->hasFormat(MimeType)) return -1;
  const QList<QByteArray> parts = data->data(MimeType).split(' ');
  // The token from QUuid::toByteArray has no spaces, so a payload of this model splits into
  // exactly two parts.
  if (parts.size() != 2 || parts[0] != Token) return -1;
  bool ok = false;
  const int entry = parts[1].toInt(&ok);
  // The row is checked again because a Refresh between the drag and the drop may have shortened
  // the sequence.
  return ok && IsEntryRow(entry) ? entry : -1;
}

bool TSongSequenceModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                         int column, const QModelIndex& parent) const {
  // A drop between rows (row >= 0) would be an insert, which the list does not offer.
  return action == Qt::MoveAction && row < 0 && column < 0 && parent.isValid() &&
         parent.model() == this && parent.column() == IndexColumn && IsEntryRow(parent.row()) &&
         DraggedEntry(data) >= 0;
}

bool TSongSequenceModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                      int column, const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const int origin = DraggedEntry(data);
  // A drop onto the cell it started from still returns true, which reports the drop as handled,
  // but it asks for no move.
  if (origin != parent.row()) emit MoveRequested(origin, parent.row());
  return true;
}
