#pragma once

#include <QAbstractTableModel>
#include <QString>

class TDrumInstrument;
class TSong;

// The rows of the instrument list: one per instrument of the song, six columns ("Index",
// "Name", "Volume", "MIDI instrument", "Pick samples", "Sample filename(s)"). A song without
// instruments shows one empty row. The model reads the song when Refresh is called.
class TInstrumentListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int ColumnCount = 6;

  explicit TInstrumentListModel(QObject* parent = nullptr);

  // The song whose instruments are listed (null: none); takes effect with Refresh.
  void SetSong(const TSong* song) { Song = song; }
  // Reads the song again.
  void Refresh();
  // Instruments listed as of the last Refresh.
  int InstrumentCount() const { return Count; }

  // The text of one cell of the instrument's row.
  static QString CellText(const TDrumInstrument& instrument, int index, int column);
  static QString Title(int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const TSong* Song = nullptr;
  int Count = 0;
};
