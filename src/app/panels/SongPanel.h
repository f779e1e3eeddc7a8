/*
 * Declares the song panel widget and its size constants, with read-only access to its child
 * widgets so the window and controllers can connect to them.
 */
#pragma once

#include <QFrame>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class TInstrumentListView;
class TSongSequenceList;

// The panel with the song's name, the song sequence and instrument pages and the song's total
// playing time.
class TSongPanel : public QFrame {
  Q_OBJECT
 public:
  // The name edit is laid out to fit this width: the edit starts 56 pixels in and leaves a 12
  // pixel margin.
  static constexpr int PropertiesGroupWidth = 242;
  static constexpr int PropertiesGroupHeight = 76;
  // Applied as the name edit's maximum length, in characters.
  static constexpr int MaxSongNameLength = 32;

  explicit TSongPanel(QWidget* parent = nullptr);

  QGroupBox* PropertiesGroup() const { return SongPropertiesGroup; }
  QLineEdit* SongNameEdit() const { return NameEdit; }
  QTabWidget* PageControl() const { return Pages; }
  TSongSequenceList* SongSequenceList() const { return SequenceList; }
  TInstrumentListView* InstrumentList() const { return Instruments; }
  QGroupBox* PlaytimeGroup() const { return SongPlaytimeGroup; }
  QLabel* PlaytimeLabel() const { return Playtime; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QGroupBox* SongPropertiesGroup;
  QLineEdit* NameEdit;
  QTabWidget* Pages;
  TSongSequenceList* SequenceList;
  TInstrumentListView* Instruments;
  QGroupBox* SongPlaytimeGroup;
  QLabel* Playtime;
};
