/*
 * Presents a song's instruments as a six-column Qt table. The row count is cached in Count and
 * changes only in Refresh, which resets the whole model. Cell texts come from the static CellText,
 * and the view's column fitter reads them back through data. With no song or no instruments there
 * is still one row, and all its cells are empty.
 */
#include "app/panels/InstrumentListModel.h"

#include "audio/DrumInstrument.h"
#include "model/Song.h"

TInstrumentListModel::TInstrumentListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TInstrumentListModel::Refresh() {
  beginResetModel();
  // Count changes only here, so the table keeps its size until the next Refresh even if the song's
  // instruments change.
  Count = Song ? Song->InstrumentCount() : 0;
  endResetModel();
}

QString TInstrumentListModel::Title(int column) {
  static const char* const titles[ColumnCount] = {
      "Index", "Name", "Volume", "MIDI instrument", "Pick samples", "Sample filename(s)"};
  return column >= 0 && column < ColumnCount ? QString(titles[column]) : QString();
}

QString TInstrumentListModel::CellText(const TDrumInstrument& instrument, int index, int column) {
  switch (column) {
    case 0:
      return QString::number(index);
    case 1:
      return QString::fromStdString(instrument.Name);
    case 2:
      return QString::number(instrument.Volume);
    case 3: {
      std::string name;
      instrument.MIDINoteName(name);
      return QString::fromStdString(name);
    }
    case 4:
      return instrument.PickRandom ? "at random" : "by velocity";
    case 5: {
      QStringList files;
      for (const TSample& sample : instrument.Samples) {
        // Samples without a file name are skipped: samples "a.wav" and "" show as "a.wav" alone.
        if (!sample.FileName.empty()) files << QString::fromStdString(sample.FileName);
      }
      return files.join(", ");
    }
    default:
      return {};
  }
}

int TInstrumentListModel::rowCount(const QModelIndex& parent) const {
  // With Count 0 this still gives one row, the empty placeholder row.
  return parent.isValid() ? 0 : std::max(Count, 1);
}

int TInstrumentListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TInstrumentListModel::data(const QModelIndex& index, int role) const {
  // Checking the song's current count as well means rows of instruments removed since the last
  // Refresh show empty, rather than indexing past Instruments.
  if (role != Qt::DisplayRole || !Song || !index.isValid() || index.row() >= Count ||
      index.row() >= Song->InstrumentCount())
    return {};
  return CellText(*Song->Instruments[index.row()], index.row(), index.column());
}

QVariant TInstrumentListModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return Title(section);
}
