/*
 * Builds the three-tab options dialog around EditedSettings, a copy of the global Settings.
 * ShowSettings puts Settings into the controls first, and only then are the handlers connected,
 * each writing one field of EditedSettings. Combo rows built from the choice tables are stored as
 * their row index. The device and port boxes store the text held in the chosen row's item data.
 * accept copies the whole record back into Settings and saves it; Cancel leaves Settings as it
 * was.
 */
#include "app/dialogs/RX_OptionsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

#include "midi/MidiPortMatch.h"
#include "settings/ChoiceTables.h"
#include "settings/OptionsHints.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

// Hints show as tool tips and in a status bar; the program's texts separate lines with a lone
// carriage return, which neither shows as a line break.
void SetHint(QWidget* widget, const std::string& hint) {
  // For example "one\rtwo" becomes two lines in both the tool tip and the status tip.
  QString text = QString::fromStdString(hint);
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  widget->setToolTip(text);
  widget->setStatusTip(text);
}

// Rows are added in table order, so a row index is the value the setting stores. The text is read
// by pointer and length, so it does not need a terminating null.
template <class Table>
QComboBox* ChoiceList(QWidget* parent, const char* name, const Table& table) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QLatin1String(name));
  list->setEditable(false);
  for (const ExportSettingsType& row : table)
    list->addItem(QString::fromUtf8(row.Text.data(), static_cast<qsizetype>(row.Text.size())));
  return list;
}

// How the settings name `device`: by its name, or by its index where another device of the
// list has the same name (the engine opens either).
std::string DeviceChoice(const std::vector<TOutputDevice>& devices, const TOutputDevice& device) {
  // The count includes the device itself. With two devices named the same at indices 3 and 5, they
  // are stored as "3" and "5"; a name that occurs once is stored as itself.
  int sameName = 0;
  for (const TOutputDevice& other : devices)
    if (other.Name == device.Name) ++sameName;
  return sameName == 1 ? device.Name : std::to_string(device.Index);
}

// Selects row `index`, or nothing when the index names no row.
void SelectRow(QComboBox* list, int index) {
  // An index outside the list, as from a stored value that is out of range, selects no row at all.
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

// MidiPorts is kept because ShowSettings matches the stored port names against it.
TRX_OptionsForm::TRX_OptionsForm(QWidget* parent, const std::vector<TOutputDevice>& devices,
                                 const std::vector<TMidiPortInfo>& midiPorts)
    : TTiledDialog(parent), EditedSettings(Settings), MidiPorts(midiPorts) {
  setWindowTitle(QStringLiteral("Ruxbeat Options"));
  setFixedSize(313, 383);

  RX_Options_PageControl = new QTabWidget(this);
  RX_Options_PageControl->setGeometry(8, 8, 297, 334);
  auto* exportPage = new QWidget;
  auto* generalPage = new QWidget;
  auto* midiPage = new QWidget;
  RX_Options_PageControl->addTab(exportPage, QStringLiteral("Export to WAV settings"));
  RX_Options_PageControl->addTab(generalPage, QStringLiteral("General settings"));
  RX_Options_PageControl->addTab(midiPage, QStringLiteral("MIDI"));
  BuildExportPage(exportPage);
  BuildGeneralPage(generalPage, devices);
  BuildMidiPage(midiPage, midiPorts);

  // The design size is the least: where the window's font needs more room for a page's
  // captions ("Export every instrument to separate WAV file"), the dialog grows, so no
  // caption is cut short.
  const QSize pages = RX_Options_PageControl->size();
  // Each dimension grows by whatever the minimum size hint needs beyond the design size, and never
  // shrinks. A hint of 320 by 300 against 297 by 334 gives a growth of 23 by 0, so the dialog
  // becomes 336 by 383.
  const QSize grow = RX_Options_PageControl->minimumSizeHint().expandedTo(pages) - pages;
  setFixedSize(size() + grow);
  RX_Options_PageControl->resize(pages + grow);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  // The buttons move by the same growth, so they keep their place at the bottom right.
  OkButton->setGeometry(149 + grow.width(), 350 + grow.height(), 75, 25);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(230 + grow.width(), 350 + grow.height(), 75, 25);
  connect(OkButton, &QPushButton::clicked, this, &TRX_OptionsForm::accept);
  connect(CancelButton, &QPushButton::clicked, this, &TRX_OptionsForm::reject);

  // This must come before the connections below: toggled and valueChanged also fire when code sets
  // a value, and they would otherwise write into EditedSettings.
  ShowSettings();

  // Wired after the controls show Settings: from now on a change is the user's.
  connect(ExportSamplingRateCombo, &QComboBox::activated, this,
          [this](int row) { EditedSettings.ExportSamplingRate = row; });
  // activated fires only when the user chooses a row, never on setCurrentIndex.
  connect(ExportChannelNumCombo, &QComboBox::activated, this,
          [this](int row) { EditedSettings.ExportNumChannels = row; });
  connect(ExportBitDepthCombo, &QComboBox::activated, this,
          [this](int row) { EditedSettings.ExportBitDepth = row; });
  connect(ExportHumanizingCombo, &QComboBox::activated, this,
          [this](int row) { EditedSettings.ExportHumanizingValue = row; });
  connect(BackupsCombo, &QComboBox::activated, this,
          [this](int row) { EditedSettings.SaveNumBackups = row; });
  // The stored value is the row's data: empty for "System default", a name or index from
  // DeviceChoice, or a name that is not available.
  connect(OutputDeviceCombo, &QComboBox::activated, this, [this](int row) {
    EditedSettings.OutputDevice = OutputDeviceCombo->itemData(row).toString().toStdString();
  });
  // Only the per-instrument radio is connected; checking "whole song" unchecks it, which stores
  // false.
  connect(ExportPerInstrumentRadio, &QRadioButton::toggled, this,
          [this](bool on) { EditedSettings.ExportSplitByInstrument = on; });
  connect(ExportNormalizeCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { EditedSettings.ExportNormalize = on; });
  connect(UpdateCursorCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { EditedSettings.UpdatePatternPlayPosCursor = on; });
  connect(UseFancyGraphicsCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { EditedSettings.UseFancyGraphics = on; });
  // The delay can only be edited while autosave is on; ShowSettings sets the same state when the
  // dialog opens.
  connect(AutosaveCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    EditedSettings.AutosaveEnabled = on;
    AutosaveDelaySpin->setEnabled(on);
  });
  connect(AutosaveDelaySpin, &QSpinBox::valueChanged, this,
          [this](int seconds) { EditedSettings.AutosaveDelay = seconds; });
  // "None" carries an empty string, so choosing it stores an empty port.
  connect(MidiOutputPortCombo, &QComboBox::activated, this, [this](int row) {
    EditedSettings.MidiOutputPort = MidiOutputPortCombo->itemData(row).toString().toStdString();
  });
  connect(MidiOutputChannelSpin, &QSpinBox::valueChanged, this,
          [this](int channel) { EditedSettings.MidiOutputChannel = channel; });
  connect(MidiInputPortCombo, &QComboBox::activated, this, [this](int row) {
    EditedSettings.MidiInputPort = MidiInputPortCombo->itemData(row).toString().toStdString();
  });
  connect(MidiRecordCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { EditedSettings.MidiRecord = on; });
  connect(CountInCheckBox, &QCheckBox::toggled, this,
          [this](bool on) { EditedSettings.CountIn = on; });

  CentreOnMainWindowWhenShown();
}

void TRX_OptionsForm::BuildExportPage(QWidget* page) {
  auto* format = new QGroupBox(QStringLiteral("WAV format"), page);
  auto* formatRows = new QFormLayout(format);
  ExportSamplingRateCombo = ChoiceList(format, "ExportSamplingRateCombo", ExportSamplingRateTable);
  ExportChannelNumCombo = ChoiceList(format, "ExportChannelNumCombo", ExportChannelNumTable);
  ExportBitDepthCombo = ChoiceList(format, "ExportBitDepthCombo", ExportBitDepthTable);
  formatRows->addRow(QStringLiteral("Sampling rate"), ExportSamplingRateCombo);
  formatRows->addRow(QStringLiteral("Channel(s)"), ExportChannelNumCombo);
  formatRows->addRow(QStringLiteral("Bit depth"), ExportBitDepthCombo);

  // The hint goes on the whole group, so it shows over both radio buttons.
  ExportSplitByInstrumentGroupBox = new QGroupBox(QStringLiteral("Output splitting"), page);
  ExportSplitByInstrumentGroupBox->setObjectName(QStringLiteral("ExportSplitByInstrumentGroupBox"));
  SetHint(ExportSplitByInstrumentGroupBox,
          "If you plan on importing the drum tracks into a sequencer, the splitting option may "
          "come in handy.");
  auto* splitting = new QVBoxLayout(ExportSplitByInstrumentGroupBox);
  ExportWholeSongRadio = new QRadioButton(QStringLiteral("Export whole song to single WAV file"));
  ExportPerInstrumentRadio =
      new QRadioButton(QStringLiteral("Export every instrument to separate WAV file"));
  ExportWholeSongRadio->setObjectName(QStringLiteral("ExportWholeSongRadio"));
  ExportPerInstrumentRadio->setObjectName(QStringLiteral("ExportPerInstrumentRadio"));
  splitting->addWidget(ExportWholeSongRadio);
  splitting->addWidget(ExportPerInstrumentRadio);

  auto* humanizing = new QGroupBox(QStringLiteral("Humanizing (timing fluctuation)"), page);
  auto* humanizingRows = new QVBoxLayout(humanizing);
  ExportHumanizingCombo = ChoiceList(humanizing, "ExportHumanizingCombo", ExportHumanizingTable);
  SetHint(ExportHumanizingCombo, HumanizingHint());
  humanizingRows->addWidget(ExportHumanizingCombo);

  // Under the format it sets the level of: a row of its own, where a group would not fit.
  ExportNormalizeCheckBox = new QCheckBox(QStringLiteral("Normalize"));
  ExportNormalizeCheckBox->setObjectName(QStringLiteral("ExportNormalizeCheckBox"));
  SetHint(ExportNormalizeCheckBox,
          "Scales the whole mix so that its loudest sample sits at -0.1 dBFS: nothing clips, "
          "and a quiet song gets louder. Separate instrument files all get the gain of the "
          "whole mix.");
  // A row with an empty label puts the check box under the format boxes, lined up with the fields.
  formatRows->addRow(QString(), ExportNormalizeCheckBox);

  auto* column = new QVBoxLayout(page);
  column->addWidget(format);
  column->addWidget(ExportSplitByInstrumentGroupBox);
  column->addWidget(humanizing);
  column->addStretch(1);
}

void TRX_OptionsForm::BuildGeneralPage(QWidget* page, const std::vector<TOutputDevice>& devices) {
  const std::string performanceHint =
      "Disabling this option will reduce CPU overhead during playback. Recommended for low end "
      "systems.";
  auto* performance = new QGroupBox(QStringLiteral("Performance"), page);
  auto* switches = new QVBoxLayout(performance);
  UpdateCursorCheckBox =
      new QCheckBox(QStringLiteral("Update playing position cursor during playback"));
  UpdateCursorCheckBox->setObjectName(QStringLiteral("UpdateCursorCheckBox"));
  UseFancyGraphicsCheckBox = new QCheckBox(QStringLiteral("Use fancy graphics"));
  UseFancyGraphicsCheckBox->setObjectName(QStringLiteral("UseFancyGraphicsCheckBox"));
  SetHint(UpdateCursorCheckBox, performanceHint);
  SetHint(UseFancyGraphicsCheckBox, performanceHint);
  switches->addWidget(UpdateCursorCheckBox);
  switches->addWidget(UseFancyGraphicsCheckBox);

  auto* backups = new QGroupBox(QStringLiteral("Create backups"), page);
  auto* backupRows = new QVBoxLayout(backups);
  BackupsCombo = ChoiceList(backups, "BackupsCombo", BackupsTable);
  SetHint(BackupsCombo,
          "Number of backup files to create. If the maximum is reached, the oldest backup will "
          "be deleted.");
  backupRows->addWidget(BackupsCombo);

  auto* recovery = new QGroupBox(QStringLiteral("Crash recovery"), page);
  auto* recoveryRow = new QHBoxLayout(recovery);
  AutosaveCheckBox = new QCheckBox(QStringLiteral("Autosave for crash recovery"), recovery);
  AutosaveCheckBox->setObjectName(QStringLiteral("AutosaveCheckBox"));
  AutosaveDelaySpin = new QSpinBox(recovery);
  AutosaveDelaySpin->setObjectName(QStringLiteral("AutosaveDelaySpin"));
  // The spin box keeps the delay within MinAutosaveDelay..MaxAutosaveDelay, whatever the user
  // types.
  AutosaveDelaySpin->setRange(MinAutosaveDelay, MaxAutosaveDelay);
  AutosaveDelaySpin->setSuffix(QStringLiteral(" s"));
  const std::string recoveryHint =
      "Keeps a copy of unsaved changes, taken this long after an edit, and offers it at the "
      "next start if the program ends without saving.";
  SetHint(AutosaveCheckBox, recoveryHint);
  SetHint(AutosaveDelaySpin, recoveryHint);
  recoveryRow->addWidget(AutosaveCheckBox, 1);
  recoveryRow->addWidget(AutosaveDelaySpin);

  auto* output = new QGroupBox(QStringLiteral("Audio output"), page);
  auto* outputRows = new QVBoxLayout(output);
  OutputDeviceCombo = new QComboBox(output);
  OutputDeviceCombo->setObjectName(QStringLiteral("OutputDeviceCombo"));
  // The empty string is the stored value for the system default device.
  OutputDeviceCombo->addItem(QStringLiteral("System default"), QString());
  for (const TOutputDevice& device : devices) {
    const QString name = QString::fromStdString(device.Name);
    QString text = QStringLiteral("%1 (%2)").arg(name, QString::fromStdString(device.HostApi));
    if (device.IsDefault) text += QStringLiteral(", the default");
    // The caption adds the host API, and marks the device the system reports as its default.
    OutputDeviceCombo->addItem(text, QString::fromStdString(DeviceChoice(devices, device)));
  }
  OutputDeviceCombo->setToolTip(QStringLiteral("The device the program plays through."));
  auto* nextStart = new QLabel(QStringLiteral("A new device is used from the next start."), output);
  nextStart->setObjectName(QStringLiteral("OutputDeviceNote"));
  nextStart->setWordWrap(true);
  outputRows->addWidget(OutputDeviceCombo);
  outputRows->addWidget(nextStart);

  auto* column = new QVBoxLayout(page);
  column->addWidget(performance);
  column->addWidget(backups);
  column->addWidget(recovery);
  column->addWidget(output);
  column->addStretch(1);
}

void TRX_OptionsForm::BuildMidiPage(QWidget* page, const std::vector<TMidiPortInfo>& ports) {
  // Each list starts with "None" and lists only the ports of the given direction. The item data is
  // the bare port name, without the system shown in brackets.
  auto portList = [&](QWidget* parent, const char* name, TMidiPortInfo::TDirection direction) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItem(QStringLiteral("None"), QString());
    for (const TMidiPortInfo& port : ports) {
      if (port.Direction != direction) continue;
      const QString portName = QString::fromStdString(port.Name);
      list->addItem(QStringLiteral("%1 (%2)").arg(portName, QString::fromStdString(port.System)),
                    portName);
    }
    return list;
  };

  auto* output = new QGroupBox(QStringLiteral("MIDI output"), page);
  auto* outputRows = new QFormLayout(output);
  MidiOutputPortCombo = portList(output, "MidiOutputPortCombo", TMidiPortInfo::TDirection::Output);
  SetHint(MidiOutputPortCombo,
          "A drum module or synthesizer that plays along: every hit of an instrument with a "
          "MIDI note is sent to it, timed to land with the program's own sound.");
  MidiOutputChannelSpin = new QSpinBox(output);
  MidiOutputChannelSpin->setObjectName(QStringLiteral("MidiOutputChannelSpin"));
  // The channel is kept within MinMidiChannel..MaxMidiChannel.
  MidiOutputChannelSpin->setRange(MinMidiChannel, MaxMidiChannel);
  SetHint(MidiOutputChannelSpin, "10 is the General MIDI drum channel.");
  outputRows->addRow(QStringLiteral("Port"), MidiOutputPortCombo);
  outputRows->addRow(QStringLiteral("Channel"), MidiOutputChannelSpin);

  auto* input = new QGroupBox(QStringLiteral("MIDI input"), page);
  auto* inputRows = new QFormLayout(input);
  MidiInputPortCombo = portList(input, "MidiInputPortCombo", TMidiPortInfo::TDirection::Input);
  SetHint(MidiInputPortCombo, "Pads or a keyboard whose notes play the matching instruments.");
  MidiRecordCheckBox = new QCheckBox(QStringLiteral("Record from MIDI input"), input);
  MidiRecordCheckBox->setObjectName(QStringLiteral("MidiRecordCheckBox"));
  SetHint(MidiRecordCheckBox,
          "Offers the Record toggle of the transport bar: notes played while the current "
          "pattern plays looped are placed at their nearest steps.");
  CountInCheckBox = new QCheckBox(QStringLiteral("Count in one bar"), input);
  CountInCheckBox->setObjectName(QStringLiteral("CountInCheckBox"));
  SetHint(CountInCheckBox,
          "When Record starts playback, the metronome counts one pass of the pattern in before "
          "notes are placed.");
  inputRows->addRow(QStringLiteral("Port"), MidiInputPortCombo);
  inputRows->addRow(QString(), MidiRecordCheckBox);
  inputRows->addRow(QString(), CountInCheckBox);

  auto* note = new QLabel(QStringLiteral("Ports are those of a running JACK server."), page);
  note->setObjectName(QStringLiteral("MidiPortsNote"));
  note->setWordWrap(true);

  auto* column = new QVBoxLayout(page);
  column->addWidget(output);
  column->addWidget(input);
  column->addWidget(note);
  column->addStretch(1);
}

// Shows the global Settings rather than EditedSettings, with no handlers connected yet.
void TRX_OptionsForm::ShowSettings() {
  SelectRow(ExportSamplingRateCombo, Settings.ExportSamplingRate);
  SelectRow(ExportChannelNumCombo, Settings.ExportNumChannels);
  SelectRow(ExportBitDepthCombo, Settings.ExportBitDepth);
  SelectRow(ExportHumanizingCombo, Settings.ExportHumanizingValue);
  SelectRow(BackupsCombo, Settings.SaveNumBackups);
  const QString device = QString::fromStdString(Settings.OutputDevice);
  int deviceRow = OutputDeviceCombo->findData(device);
  // A stored device that is not present gets its own entry, so OK stores the same choice back
  // unchanged.
  if (deviceRow < 0) {
    OutputDeviceCombo->addItem(device + QStringLiteral(" (not available)"), device);
    deviceRow = OutputDeviceCombo->count() - 1;
  }
  OutputDeviceCombo->setCurrentIndex(deviceRow);
  // The same lookup runs for the output and the input port. MatchMidiPort maps the stored name to
  // a present port's name; when it finds none, the stored name itself is looked up, and if that is
  // absent too it is added as not available.
  for (auto [list, port, direction] : {std::tuple{MidiOutputPortCombo, &Settings.MidiOutputPort,
                                                  TMidiPortInfo::TDirection::Output},
                                       std::tuple{MidiInputPortCombo, &Settings.MidiInputPort,
                                                  TMidiPortInfo::TDirection::Input}}) {
    const QString name = QString::fromStdString(*port);
    std::string whyNot;
    const std::string match = MatchMidiPort(MidiPorts, *port, direction, whyNot);
    int row = list->findData(match.empty() ? name : QString::fromStdString(match));
    if (row < 0) {
      list->addItem(name + QStringLiteral(" (not available)"), name);
      row = list->count() - 1;
    }
    list->setCurrentIndex(row);
  }
  MidiOutputChannelSpin->setValue(Settings.MidiOutputChannel);
  MidiRecordCheckBox->setChecked(Settings.MidiRecord);
  CountInCheckBox->setChecked(Settings.CountIn);
  (Settings.ExportSplitByInstrument ? ExportPerInstrumentRadio : ExportWholeSongRadio)
      ->setChecked(true);
  ExportNormalizeCheckBox->setChecked(Settings.ExportNormalize);
  UpdateCursorCheckBox->setChecked(Settings.UpdatePatternPlayPosCursor);
  UseFancyGraphicsCheckBox->setChecked(Settings.UseFancyGraphics);
  AutosaveCheckBox->setChecked(Settings.AutosaveEnabled);
  AutosaveDelaySpin->setValue(Settings.AutosaveDelay);
  // The delay spin box follows the stored switch, as the checkbox handler keeps it doing
  // afterwards.
  AutosaveDelaySpin->setEnabled(Settings.AutosaveEnabled);
}

void TRX_OptionsForm::accept() {
  // The whole record: the window bounds copied when the dialog opened come back with it.
  Settings = EditedSettings;
  // Settings are saved only after the whole record has been replaced, so what is saved is exactly
  // what the dialog shows.
  SaveSettings();
  TTiledDialog::accept();
}
