#include <functional>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "app/dialogs/RX_OptionsForm.h"
#include "graphics/Bitmaps.h"
#include "graphics/Fonts.h"
#include "settings/ChoiceTables.h"
#include "settings/SettingsFixture.h"

namespace {

// Settings that differ from the defaults in every field.
const SettingsType Changed{.Left = -1200,
                           .Top = 33,
                           .Width = 1024,
                           .Height = 600,
                           .Maximized = true,
                           .ExportSamplingRate = 2,
                           .ExportNumChannels = 0,
                           .ExportBitDepth = 0,
                           .ExportSplitByInstrument = true,
                           .ExportHumanizingValue = 3,
                           .ExportNormalize = true,
                           .UpdatePatternPlayPosCursor = false,
                           .UseFancyGraphics = false,
                           .SaveNumBackups = 1,
                           .OutputDevice = "pulse",
                           .AutosaveEnabled = false,
                           .AutosaveDelay = 7,
                           .MidiOutputPort = "a2j:Drum Module [20] (playback): MIDI 1",
                           .MidiOutputChannel = 3,
                           .MidiInputPort = "Pads:out",
                           .MidiRecord = true};

class OptionsFormTest : public SettingsFixture {
 protected:
  template <class T>
  static T* Find(TRX_OptionsForm& form, const char* name) {
    T* widget = form.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Picks the row below the current one with the keyboard, as a user would.
  static void ChooseNext(QComboBox* list) { QTest::keyClick(list, Qt::Key_Down); }
};

// Every list offers its table's texts in row order and shows the live setting.
TEST_F(OptionsFormTest, ListsOfferTheirTablesAndShowTheSettings) {
  Settings = Changed;
  TRX_OptionsForm form;
  EXPECT_EQ(form.windowTitle(), "Ruxbeat Options");
  // The design size is the least; a font that needs more room widens it.
  EXPECT_EQ(form.size(), form.size().expandedTo(QSize(313, 383)));
  struct Case {
    const char* name;
    std::vector<std::string_view> texts;
    int shown;
  };
  const auto texts = [](const auto& table) {
    std::vector<std::string_view> all;
    for (const ExportSettingsType& row : table) all.push_back(row.Text);
    return all;
  };
  const Case cases[] = {
      {"ExportSamplingRateCombo", texts(ExportSamplingRateTable), 2},
      {"ExportChannelNumCombo", texts(ExportChannelNumTable), 0},
      {"ExportBitDepthCombo", texts(ExportBitDepthTable), 0},
      {"ExportHumanizingCombo", texts(ExportHumanizingTable), 3},
      {"BackupsCombo", texts(BackupsTable), 1},
  };
  for (const Case& c : cases) {
    QComboBox* list = Find<QComboBox>(form, c.name);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < list->count(); ++i) shown.push_back(list->itemText(i).toStdString());
    EXPECT_EQ(shown, std::vector<std::string>(c.texts.begin(), c.texts.end())) << c.name;
    EXPECT_EQ(list->currentIndex(), c.shown) << c.name;
    EXPECT_FALSE(list->isEditable()) << c.name;
  }
  EXPECT_TRUE(Find<QRadioButton>(form, "ExportPerInstrumentRadio")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(form, "UpdateCursorCheckBox")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(form, "UseFancyGraphicsCheckBox")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(form, "AutosaveCheckBox")->isChecked());
  EXPECT_EQ(Find<QSpinBox>(form, "AutosaveDelaySpin")->value(), 7);
  // The delay means nothing while autosave is off.
  EXPECT_FALSE(Find<QSpinBox>(form, "AutosaveDelaySpin")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(form, "ExportNormalizeCheckBox")->isChecked());
  EXPECT_EQ(form.Edited(), Changed);

  const QString hint = Find<QComboBox>(form, "ExportHumanizingCombo")->toolTip();
  EXPECT_TRUE(hint.startsWith("Enables timing fluctuations to emulate human imperfections\n\n"));
  EXPECT_TRUE(hint.endsWith("\nDilettante = up to 20 ms deviation")) << hint.toStdString();
}

// Each control edits its own field of the working copy and nothing else; Settings waits for OK.
TEST_F(OptionsFormTest, ControlsEditOnlyTheWorkingCopy) {
  struct Case {
    const char* what;
    std::function<void(TRX_OptionsForm&)> act;
    std::function<void(SettingsType&)> expect;
  };
  const Case cases[] = {
      {"sampling rate", [](auto& f) { ChooseNext(Find<QComboBox>(f, "ExportSamplingRateCombo")); },
       [](SettingsType& s) { s.ExportSamplingRate = 1; }},
      {"channels",
       [](auto& f) { QTest::keyClick(Find<QComboBox>(f, "ExportChannelNumCombo"), Qt::Key_Up); },
       [](SettingsType& s) { s.ExportNumChannels = 0; }},
      {"bit depth",
       [](auto& f) { QTest::keyClick(Find<QComboBox>(f, "ExportBitDepthCombo"), Qt::Key_Up); },
       [](SettingsType& s) { s.ExportBitDepth = 0; }},
      {"humanizing", [](auto& f) { ChooseNext(Find<QComboBox>(f, "ExportHumanizingCombo")); },
       [](SettingsType& s) { s.ExportHumanizingValue = 1; }},
      {"backups", [](auto& f) { QTest::keyClick(Find<QComboBox>(f, "BackupsCombo"), Qt::Key_Up); },
       [](SettingsType& s) { s.SaveNumBackups = 4; }},
      {"splitting", [](auto& f) { Find<QRadioButton>(f, "ExportPerInstrumentRadio")->click(); },
       [](SettingsType& s) { s.ExportSplitByInstrument = true; }},
      {"normalize", [](auto& f) { Find<QCheckBox>(f, "ExportNormalizeCheckBox")->click(); },
       [](SettingsType& s) { s.ExportNormalize = true; }},
      {"cursor", [](auto& f) { Find<QCheckBox>(f, "UpdateCursorCheckBox")->click(); },
       [](SettingsType& s) { s.UpdatePatternPlayPosCursor = false; }},
      {"graphics", [](auto& f) { Find<QCheckBox>(f, "UseFancyGraphicsCheckBox")->click(); },
       [](SettingsType& s) { s.UseFancyGraphics = false; }},
      {"autosave", [](auto& f) { Find<QCheckBox>(f, "AutosaveCheckBox")->click(); },
       [](SettingsType& s) { s.AutosaveEnabled = false; }},
      {"autosave delay",
       [](auto& f) { QTest::keyClick(Find<QSpinBox>(f, "AutosaveDelaySpin"), Qt::Key_Up); },
       [](SettingsType& s) { s.AutosaveDelay = 3; }},
      {"MIDI channel",
       [](auto& f) { QTest::keyClick(Find<QSpinBox>(f, "MidiOutputChannelSpin"), Qt::Key_Up); },
       [](SettingsType& s) { s.MidiOutputChannel = 11; }},
  };
  for (const Case& c : cases) {
    Settings = SettingsType{};
    TRX_OptionsForm form;
    form.show();
    c.act(form);
    SettingsType expected;
    c.expect(expected);
    EXPECT_EQ(form.Edited(), expected) << c.what;
    EXPECT_EQ(Settings, SettingsType{}) << c.what;
  }
}

// OK makes the working copy the program's settings and writes every value, not only the one
// that changed: a store holding other values is overwritten whole.
TEST_F(OptionsFormTest, OkWritesAllSettings) {
  Settings = SettingsType{};
  SaveSettings();  // the store holds the defaults
  Settings = Changed;
  TRX_OptionsForm form;
  form.show();
  ChooseNext(Find<QComboBox>(form, "ExportSamplingRateCombo"));
  QTest::mouseClick(Find<QPushButton>(form, "OkButton"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);

  SettingsType expected = Changed;
  expected.ExportSamplingRate = 3;
  EXPECT_EQ(Settings, expected);
  Settings = SettingsType{};
  LoadSettings();
  EXPECT_EQ(Settings, expected);
}

// Cancel after changing every control: Settings and the store are as before, to the byte.
TEST_F(OptionsFormTest, CancelWritesNothing) {
  Settings = Changed;
  SaveSettings();
  const std::string stored = ReadStore();
  ASSERT_FALSE(stored.empty());

  TRX_OptionsForm form;
  form.show();
  for (const char* list : {"ExportSamplingRateCombo", "ExportHumanizingCombo", "BackupsCombo"})
    ChooseNext(Find<QComboBox>(form, list));
  Find<QRadioButton>(form, "ExportWholeSongRadio")->click();
  Find<QCheckBox>(form, "UpdateCursorCheckBox")->click();
  Find<QCheckBox>(form, "UseFancyGraphicsCheckBox")->click();
  ASSERT_NE(form.Edited(), Changed);  // the controls did change the working copy

  QTest::mouseClick(Find<QPushButton>(form, "CancelButton"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(Settings, Changed);
  EXPECT_EQ(ReadStore(), stored);
}

// Escape is Cancel; Return is OK.
TEST_F(OptionsFormTest, ReturnIsOkAndEscapeIsCancel) {
  Settings = SettingsType{};
  {
    TRX_OptionsForm form;
    form.show();
    ChooseNext(Find<QComboBox>(form, "BackupsCombo"));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(Settings, SettingsType{});
  }
  {
    TRX_OptionsForm form;
    form.show();
    QTest::keyClick(Find<QComboBox>(form, "BackupsCombo"), Qt::Key_Up);
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Settings.SaveNumBackups, 4);
  }
}

// In the window's font every caption of every page shows whole: no control is narrower than
// its text needs, none reaches past the box it stands in, and the buttons stay inside.
TEST_F(OptionsFormTest, EveryCaptionFitsInTheWindowsFont) {
  QWidget main;
  main.setFont(WindowFont());
  TRX_OptionsForm form(&main);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* pages = form.findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  for (int page = 0; page < pages->count(); ++page) {
    SCOPED_TRACE(pages->tabText(page).toStdString());
    pages->setCurrentIndex(page);
    QApplication::processEvents();
    for (QWidget* control : pages->widget(page)->findChildren<QWidget*>()) {
      const bool captioned = qobject_cast<QAbstractButton*>(control) ||
                             qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control);
      if (!captioned || !control->isVisible()) continue;
      SCOPED_TRACE(control->objectName().toStdString() + " \"" +
                   control->property("text").toString().toStdString() +
                   control->property("title").toString().toStdString() + "\"");
      EXPECT_GE(control->width(), control->sizeHint().width());
      const QWidget* box = control->parentWidget();
      EXPECT_TRUE(box->rect().contains(control->geometry())) << box->objectName().toStdString();
    }
  }
  for (const char* name : {"OkButton", "CancelButton"})
    EXPECT_TRUE(form.rect().contains(Find<QPushButton>(form, name)->geometry())) << name;
  EXPECT_TRUE(form.rect().contains(pages->geometry()));
}

TEST_F(OptionsFormTest, TakesTheMainWindowsFont) {
  QWidget main;
  QFont font("Liberation Sans");
  font.setPixelSize(11);
  main.setFont(font);
  TRX_OptionsForm form(&main);
  EXPECT_EQ(form.font(), main.font());
}

}  // namespace

namespace {

// Behind its controls a dialog shows one bitmap of its own size, tiled with the background
// tile from the top-left corner, at the screen's pixel ratio.
TEST_F(OptionsFormTest, PaintsTheTiledBackgroundOfItsSize) {
  QWidget main;
  TRX_OptionsForm form(&main);
  form.show();
  const QPixmap& background = form.Background();
  ASSERT_FALSE(background.isNull());
  EXPECT_EQ(background.deviceIndependentSize().toSize(), form.size());
  EXPECT_EQ(background.devicePixelRatio(), form.devicePixelRatioF());

  const QImage tile = LoadBitmapResource(1);
  ASSERT_FALSE(tile.isNull());
  const QImage shown = form.grab().toImage();
  // The margin left of the page control is bare background; (300, 2) lies a tile to the right.
  for (const QPoint at : {QPoint(2, 2), QPoint(3, 200), QPoint(300, 2)}) {
    const QPoint inTile(at.x() % tile.width(), at.y() % tile.height());
    EXPECT_EQ(shown.pixelColor(at * form.devicePixelRatioF()), tile.pixelColor(inTile))
        << at.x() << "," << at.y();
  }
}

}  // namespace

namespace {

const std::vector<TOutputDevice> Devices{
    {0, "ALSA", "HDA Intel PCH: ALC892 Analog (hw:0,0)", 2, 0.0087, false},
    {3, "ALSA", "pulse", 32, 0.0087, false},
    {4, "ALSA", "default", 32, 0.0087, true},
    {7, "JACK Audio Connection Kit", "default", 2, 0.005, false},
};

std::vector<std::string> Items(QComboBox* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i)
    items.push_back(list->itemText(i).toStdString() + " = " +
                    list->itemData(i).toString().toStdString());
  return items;
}

// The list offers the system default and every device, named so that the engine finds the
// same device at the next start: by name, or by index where two devices share the name.
TEST_F(OptionsFormTest, OffersEveryOutputDevice) {
  Settings.OutputDevice = "pulse";
  TRX_OptionsForm form(nullptr, Devices);
  QComboBox* list = Find<QComboBox>(form, "OutputDeviceCombo");
  EXPECT_EQ(Items(list), (std::vector<std::string>{
                             "System default = ",
                             "HDA Intel PCH: ALC892 Analog (hw:0,0) (ALSA) = HDA Intel PCH: "
                             "ALC892 Analog (hw:0,0)",
                             "pulse (ALSA) = pulse",
                             "default (ALSA), the default = 4",
                             "default (JACK Audio Connection Kit) = 7",
                         }));
  EXPECT_EQ(list->currentIndex(), 2);
  EXPECT_TRUE(Find<QLabel>(form, "OutputDeviceNote")->text().contains("next start"));
}

TEST_F(OptionsFormTest, ChoosingADeviceEditsTheWorkingCopy) {
  struct Case {
    std::string stored;
    int keyDowns;  // from the stored device's row
    std::string chosen;
  };
  const Case cases[] = {
      {"", 1, "HDA Intel PCH: ALC892 Analog (hw:0,0)"},
      {"pulse", 2, "7"},
      {"7", 0, "7"},  // stored by index: shown as that device, kept
  };
  for (const Case& c : cases) {
    Settings = SettingsType{};
    Settings.OutputDevice = c.stored;
    TRX_OptionsForm form(nullptr, Devices);
    form.show();
    QComboBox* list = Find<QComboBox>(form, "OutputDeviceCombo");
    for (int i = 0; i < c.keyDowns; ++i) ChooseNext(list);
    EXPECT_EQ(form.Edited().OutputDevice, c.chosen) << c.stored;
    QTest::mouseClick(Find<QPushButton>(form, "OkButton"), Qt::LeftButton);
    Settings = SettingsType{};
    LoadSettings();
    EXPECT_EQ(Settings.OutputDevice, c.chosen) << c.stored;
  }
}

// A device that is unplugged now is not replaced by the default behind the user's back.
TEST_F(OptionsFormTest, AStoredDeviceThatIsGoneStaysChosen) {
  Settings.OutputDevice = "USB Audio CODEC";
  TRX_OptionsForm form(nullptr, Devices);
  QComboBox* list = Find<QComboBox>(form, "OutputDeviceCombo");
  EXPECT_EQ(list->currentText(), "USB Audio CODEC (not available)");
  form.accept();
  EXPECT_EQ(Settings.OutputDevice, "USB Audio CODEC");
}

const std::vector<TMidiPortInfo> MidiPorts{
    {"fluidsynth:midi_00", "JACK", TMidiPortInfo::TDirection::Output},
    {"Pads:out", "JACK", TMidiPortInfo::TDirection::Input},
    {"a2j:Drum Module [20] (playback): MIDI 1", "JACK", TMidiPortInfo::TDirection::Output},
};

// Each MIDI list offers "None" and the ports of its direction; a stored part of a name shows as
// the port it names; a stored port that is not there now stays chosen, marked, and OK keeps it.
TEST_F(OptionsFormTest, MidiListsOfferThePortsOfTheirDirection) {
  Settings = SettingsType{};
  Settings.MidiOutputPort = "fluid";
  Settings.MidiInputPort = "Keyboard:out";
  TRX_OptionsForm form(nullptr, Devices, MidiPorts);
  form.show();
  QComboBox* output = Find<QComboBox>(form, "MidiOutputPortCombo");
  QComboBox* input = Find<QComboBox>(form, "MidiInputPortCombo");
  EXPECT_EQ(Items(output), (std::vector<std::string>{
                               "None = ",
                               "fluidsynth:midi_00 (JACK) = fluidsynth:midi_00",
                               "a2j:Drum Module [20] (playback): MIDI 1 (JACK) = a2j:Drum Module "
                               "[20] (playback): MIDI 1",
                           }));
  EXPECT_EQ(output->currentIndex(), 1);
  EXPECT_EQ(Items(input),
            (std::vector<std::string>{"None = ", "Pads:out (JACK) = Pads:out",
                                      "Keyboard:out (not available) = Keyboard:out"}));
  EXPECT_EQ(input->currentIndex(), 2);
  EXPECT_EQ(Find<QSpinBox>(form, "MidiOutputChannelSpin")->value(), 10);
  QCheckBox* record = Find<QCheckBox>(form, "MidiRecordCheckBox");
  QCheckBox* countIn = Find<QCheckBox>(form, "CountInCheckBox");
  EXPECT_TRUE(record->isEnabled());
  EXPECT_FALSE(record->isChecked());
  EXPECT_TRUE(countIn->isChecked());
  record->click();
  countIn->click();

  ChooseNext(output);
  EXPECT_EQ(form.Edited().MidiOutputPort, "a2j:Drum Module [20] (playback): MIDI 1");
  QTest::mouseClick(Find<QPushButton>(form, "OkButton"), Qt::LeftButton);
  Settings = SettingsType{};
  LoadSettings();
  EXPECT_EQ(Settings.MidiOutputPort, "a2j:Drum Module [20] (playback): MIDI 1");
  EXPECT_EQ(Settings.MidiInputPort, "Keyboard:out");
  EXPECT_TRUE(Settings.MidiRecord);
  EXPECT_FALSE(Settings.CountIn);
}

}  // namespace
