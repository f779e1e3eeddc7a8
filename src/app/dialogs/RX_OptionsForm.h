#pragma once

#include <vector>

#include "app/dialogs/TiledDialog.h"
#include "engine/OutputDevices.h"
#include "midi/MidiSystem.h"
#include "settings/SettingsType.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

// "Ruxbeat Options": the export settings, the performance switches, the number of backups and
// the autosave for crash recovery with its delay.
// The controls edit EditedSettings, a copy of Settings taken when the dialog is made; "OK"
// makes it the program's settings and writes every one of them to the store, "Cancel" leaves
// Settings and the store untouched.
//
// It also offers the audio output: "System default" or one of `devices`, stored by name (by
// index where two devices share a name) and opened at the next start. A stored device that is
// not in the list stays listed, marked, so that OK does not drop it while it is unplugged.
//
// Its "MIDI" page offers the MIDI output port (or "None") with its channel, and the MIDI input
// port with "Record from MIDI input", from `midiPorts`. A stored port shows as the port it names
// (by its full name or a unique part of it); one that is not there now stays listed, marked,
// like an unplugged audio device.
class TRX_OptionsForm : public TTiledDialog {
  Q_OBJECT

 public:
  explicit TRX_OptionsForm(QWidget* parent = nullptr,
                           const std::vector<TOutputDevice>& devices = ListOutputDevices(),
                           const std::vector<TMidiPortInfo>& midiPorts = ListMidiPorts());

  const SettingsType& Edited() const { return EditedSettings; }

  // "OK": Settings := EditedSettings, SaveSettings, close.
  void accept() override;

 private:
  void BuildExportPage(QWidget* page);
  void BuildGeneralPage(QWidget* page, const std::vector<TOutputDevice>& devices);
  void BuildMidiPage(QWidget* page, const std::vector<TMidiPortInfo>& ports);
  void ShowSettings();

  SettingsType EditedSettings;
  std::vector<TMidiPortInfo> MidiPorts;

  QTabWidget* RX_Options_PageControl;
  QComboBox* ExportSamplingRateCombo;
  QComboBox* ExportChannelNumCombo;
  QComboBox* ExportBitDepthCombo;
  QGroupBox* ExportSplitByInstrumentGroupBox;
  QRadioButton* ExportWholeSongRadio;
  QRadioButton* ExportPerInstrumentRadio;
  QComboBox* ExportHumanizingCombo;
  QCheckBox* ExportNormalizeCheckBox;
  QCheckBox* UpdateCursorCheckBox;
  QCheckBox* UseFancyGraphicsCheckBox;
  QComboBox* BackupsCombo;
  QCheckBox* AutosaveCheckBox;
  QSpinBox* AutosaveDelaySpin;
  QComboBox* OutputDeviceCombo;
  QComboBox* MidiOutputPortCombo;
  QSpinBox* MidiOutputChannelSpin;
  QComboBox* MidiInputPortCombo;
  QCheckBox* MidiRecordCheckBox;
  QCheckBox* CountInCheckBox;
  QPushButton* OkButton;
  QPushButton* CancelButton;
};
