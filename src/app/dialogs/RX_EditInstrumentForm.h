#pragma once

#include <array>
#include <memory>
#include <string>

#include <QStringList>

#include "app/dialogs/TiledDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TDrumInstrument;
class TSampleKeeper;

// "Instrument": edits a working copy of one instrument, EditedInstrument. The copy shares the
// song instrument's loaded samples; loading another file into a slot replaces the copy's
// sample only, so the song's instrument keeps (and can play) its own until the caller assigns
// the copy back on OK. Release drops the copy's samples afterwards; those still sounding from a
// preview go to the keeper and play to their end.
//
// A sample path is loaded when it is chosen with a row's "..." button, dropped on the row from
// the file manager, or typed and committed (Enter or leaving the row), never per keystroke;
// Enter in a row loads that row and leaves the dialog open. A path that is no regular file or
// cannot be loaded leaves the slot empty and the row marked with the reason, until the row's
// text changes.
class TRX_EditInstrumentForm : public TTiledDialog {
  Q_OBJECT

 public:
  static constexpr int MaxNameLength = 32;
  // The colour box's entry for the default colour: no RGB value.
  static constexpr std::uint32_t DefaultColor = 0x20000000;

  explicit TRX_EditInstrumentForm(TSampleKeeper& keeper, QWidget* parent = nullptr);
  ~TRX_EditInstrumentForm() override;

  // EditedInstrument becomes a copy of `source` and the controls show it. Relative typed paths
  // are taken from `songFolder`.
  void Prepare(const TDrumInstrument& source, const std::string& songFolder);
  // Loads a typed path that was not committed yet (as moving the focus to "OK" does).
  void CommitEdits();
  // Drops the working copy's samples.
  void Release();
  const TDrumInstrument& EditedInstrument() const { return *Edited; }

  // Loads `path` into `slot` and shows the result in its row; true when it loaded (an empty
  // path empties the slot and succeeds).
  bool LoadSlot(int slot, const std::string& path);
  // Loads the files into `slot`, `slot` + 1, ... up to the last slot; how many loaded.
  int LoadFiles(int slot, const QStringList& files);
  // Why the slot's last load failed; empty when it did not.
  QString SlotProblem(int slot) const;

  QLineEdit* NameEdit() const { return InstrumentNameEdit; }
  QComboBox* ColorBox() const { return InstrumentColorBox; }
  QLineEdit* VolumeEdit() const { return InstrumentVolumeEdit; }
  QToolButton* VolumeUpButton() const { return VolumeUp; }
  QToolButton* VolumeDownButton() const { return VolumeDown; }
  QComboBox* MIDIInstrumentList() const { return MIDIList; }
  QRadioButton* PickRandomRadio() const { return RandomRadio; }
  QRadioButton* PickByVelocityRadio() const { return VelocityRadio; }
  QTableWidget* SampleTable() const { return Samples; }
  QLineEdit* SampleEdit(int slot) const;
  QToolButton* SampleBrowseButton(int slot) const;
  QToolButton* SamplePlayButton(int slot) const;
  // The row's widget in the "Filename" column; files dropped on it load into the slot.
  QWidget* SampleRow(int slot) const;
  QPushButton* PlayInstrumentButton() const { return PlayButton; }
  QPushButton* OkButton() const { return OK; }

  void done(int result) override;

 protected:
  // Enter in a sample row commits that row instead of pressing the default button.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TRow {
    QWidget* Widget = nullptr;
    QLineEdit* Edit = nullptr;
    QToolButton* Browse = nullptr;
    QToolButton* Play = nullptr;
    QLabel* Problem = nullptr;
    QString Committed;  // the text last loaded or shown
  };

  void FillColorBox();
  void ColorChosen(int index);
  void VolumeTextChanged(const QString& text);
  void ShowVolume();
  void Browse(int slot);
  void ShowSlot(int slot, const QString& problem, const QString& text);

  TSampleKeeper& Keeper;
  std::unique_ptr<TDrumInstrument> Edited;
  std::string SongFolder;
  bool Filling = false;  // the controls are being filled: their changes are not the user's

  QLineEdit* InstrumentNameEdit;
  QComboBox* InstrumentColorBox;
  QLineEdit* InstrumentVolumeEdit;
  QToolButton* VolumeUp;
  QToolButton* VolumeDown;
  QComboBox* MIDIList;
  QRadioButton* RandomRadio;
  QRadioButton* VelocityRadio;
  QTableWidget* Samples;
  std::array<TRow, 10> Rows;
  QPushButton* PlayButton;
  QPushButton* OK;
};
