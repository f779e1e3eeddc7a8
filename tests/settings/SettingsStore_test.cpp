#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFileInfo>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SettingsFixture.h"
#include "settings/ChoiceTables.h"

namespace {

using SettingsStoreTest = SettingsFixture;

// No GUI application exists in this test program, so the window centres on the fallback area.
TEST_F(SettingsStoreTest, FirstStartGivesDefaultsAndCreatesTheStore) {
  ASSERT_FALSE(QFileInfo::exists(StoreFile()));
  Settings.Width = 1;  // must not survive: a missing value takes the default, not the old value
  LoadSettings();

  EXPECT_EQ(Settings.Left, 1920 / 2 - 882 / 2);
  EXPECT_EQ(Settings.Top, 1080 / 2 - 771 / 2);
  EXPECT_EQ(Settings.Width, 882);
  EXPECT_EQ(Settings.Height, 771);
  EXPECT_FALSE(Settings.Maximized);
  EXPECT_EQ(ExportSamplingRateTable.at(Settings.ExportSamplingRate).Value, 44100);
  EXPECT_EQ(ExportChannelNumTable.at(Settings.ExportNumChannels).Text, "Stereo");
  EXPECT_EQ(ExportBitDepthTable.at(Settings.ExportBitDepth).Text, "32bit");
  EXPECT_FALSE(Settings.ExportSplitByInstrument);
  EXPECT_EQ(ExportHumanizingTable.at(Settings.ExportHumanizingValue).Text, "Machine");
  EXPECT_TRUE(Settings.UpdatePatternPlayPosCursor);
  EXPECT_TRUE(Settings.UseFancyGraphics);
  EXPECT_EQ(BackupsTable.at(Settings.SaveNumBackups).Value, 5);
  EXPECT_EQ(Settings.OutputDevice, "");  // the system's default output
  EXPECT_TRUE(Settings.AutosaveEnabled);
  EXPECT_EQ(Settings.AutosaveDelay, 2);
  EXPECT_EQ(Settings.MidiOutputPort, "");  // no MIDI
  EXPECT_EQ(Settings.MidiOutputChannel, 10);
  EXPECT_EQ(Settings.MidiInputPort, "");
  EXPECT_FALSE(Settings.MidiRecord);
  EXPECT_TRUE(Settings.CountIn);
  EXPECT_FALSE(Settings.Metronome);
  EXPECT_EQ(Settings, SettingsType{});

  EXPECT_TRUE(QFileInfo::exists(StoreFile()));
}

// Integer reads create a missing store, boolean and text reads do not; all answer their default.
TEST_F(SettingsStoreTest, OnlyIntegerReadsAndWritesCreateTheStore) {
  EXPECT_TRUE(ReadRegBool("Maximized", true));
  EXPECT_FALSE(ReadRegBool("Maximized", false));
  EXPECT_EQ(ReadRegString("OutputDevice", "pulse"), "pulse");
  EXPECT_FALSE(QFileInfo::exists(StoreFile()));

  EXPECT_EQ(ReadRegInteger("Width", 123), 123);
  EXPECT_TRUE(QFileInfo::exists(StoreFile()));

  ASSERT_TRUE(QFile::remove(StoreFile()));
  WriteRegBool("Maximized", true);
  EXPECT_TRUE(ReadRegBool("Maximized", false));
}

TEST_F(SettingsStoreTest, SavedSettingsLoadBackUnchanged) {
  const SettingsType saved{.Left = -1200,
                           .Top = 33,
                           .Width = 1024,
                           .Height = 600,
                           .Maximized = true,
                           .ExportSamplingRate = 3,
                           .ExportNumChannels = 0,
                           .ExportBitDepth = 0,
                           .ExportSplitByInstrument = true,
                           .ExportHumanizingValue = 4,
                           .ExportNormalize = true,
                           .UpdatePatternPlayPosCursor = false,
                           .UseFancyGraphics = false,
                           .SaveNumBackups = 0,
                           .OutputDevice = "HDA Intel PCH: ALC892 Analog (hw:0,0)",
                           .AutosaveEnabled = false,
                           .AutosaveDelay = 17,
                           .MidiOutputPort = "a2j:Drum Module [20] (playback): MIDI 1",
                           .MidiOutputChannel = 16,
                           .MidiInputPort = "Pads:out",
                           .MidiRecord = true,
                           .CountIn = false,
                           .Metronome = true};
  Settings = saved;
  SaveSettings();
  Settings = SettingsType{};
  LoadSettings();
  EXPECT_EQ(Settings, saved);

  // Booleans are kept as the integers 0 and 1, so other readers of the store agree on them.
  const std::string text = ReadStore();
  EXPECT_NE(text.find("Maximized=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("UseFancyGraphics=0\n"), std::string::npos) << text;
}

// Saving writes every field, not only those that differ from the defaults or from the store.
TEST_F(SettingsStoreTest, SaveWritesEveryValue) {
  SaveSettings();
  const std::string text = ReadStore();
  for (const char* name : {"Left",
                           "Top",
                           "Width",
                           "Height",
                           "Maximized",
                           "ExportSamplingRate",
                           "ExportNumChannels",
                           "ExportBitDepth",
                           "ExportSplitByInstrument",
                           "ExportHumanizingValue",
                           "ExportNormalize",
                           "UpdatePatternPlayPosCursor",
                           "UseFancyGraphics",
                           "SaveNumBackups",
                           "OutputDevice",
                           "AutosaveEnabled",
                           "AutosaveDelay",
                           "MidiOutputPort",
                           "MidiOutputChannel",
                           "MidiInputPort",
                           "MidiRecord",
                           "CountIn",
                           "Metronome"}) {
    EXPECT_NE(text.find(std::string("\n") + name + "="), std::string::npos) << name;
  }
}

TEST_F(SettingsStoreTest, DamagedValuesFallBackToTheirDefaults) {
  WriteStore(
      "[General]\n"
      "Width=wide\n"                    // not a number
      "Height=0\n"                      // no window has no height
      "Left=12.5\n"                     // not an integer: centred on the default width
      "Top=-40\n"                       // off the top edge is a real position
      "Maximized=yes\n"                 // neither an integer nor true or false
      "ExportSamplingRate=9\n"          // names no row: the default row
      "UpdatePatternPlayPosCursor=7\n"  // any non-zero integer is true
      "UseFancyGraphics=0\n"            //
      "SaveNumBackups=99999999999\n");  // does not fit an int
  LoadSettings();

  EXPECT_EQ(Settings.Width, 882);
  EXPECT_EQ(Settings.Height, 771);
  EXPECT_EQ(Settings.Left, 1920 / 2 - 882 / 2);
  EXPECT_EQ(Settings.Top, -40);
  EXPECT_FALSE(Settings.Maximized);
  EXPECT_EQ(Settings.ExportSamplingRate, 0);
  EXPECT_TRUE(Settings.UpdatePatternPlayPosCursor);
  EXPECT_FALSE(Settings.UseFancyGraphics);
  EXPECT_EQ(Settings.SaveNumBackups, 5);
}

// Every boolean reads 0 and 1 (any other integer as true) as it writes them, and true or false
// in any case as a person editing the store writes them; anything else is its default.
TEST_F(SettingsStoreTest, BooleansReadIntegersAndTrueOrFalse) {
  const std::vector<std::pair<std::string, bool (*)()>> booleans = {
      {"Maximized", [] { return Settings.Maximized; }},
      {"ExportSplitByInstrument", [] { return Settings.ExportSplitByInstrument; }},
      {"ExportNormalize", [] { return Settings.ExportNormalize; }},
      {"UpdatePatternPlayPosCursor", [] { return Settings.UpdatePatternPlayPosCursor; }},
      {"UseFancyGraphics", [] { return Settings.UseFancyGraphics; }},
      {"AutosaveEnabled", [] { return Settings.AutosaveEnabled; }},
      {"MidiRecord", [] { return Settings.MidiRecord; }},
      {"CountIn", [] { return Settings.CountIn; }},
      {"Metronome", [] { return Settings.Metronome; }}};
  const struct {
    const char* text;
    std::optional<bool> read;  // nothing: the setting's default
  } cases[] = {{"1", true},
               {"0", false},
               {"7", true},
               {"true", true},
               {"false", false},
               {"TRUE", true},
               {"False", false},
               {" true ", true},
               {"yes", std::nullopt},
               {"", std::nullopt},
               {"truely", std::nullopt}};
  for (const auto& [name, read] : booleans) {
    Settings = SettingsType{};
    const bool byDefault = read();
    for (const auto& c : cases) {
      // A folder of its own for each store: Qt keeps a store it read while the file's time and
      // size are unchanged, and "=0" written over "=1" within one tick of the clock is both.
      QTemporaryDir dir;
      ASSERT_TRUE(dir.isValid());
      UseConfigDir(dir.path());
      ASSERT_TRUE(QDir(dir.path()).mkpath("Ruxbeat"));
      QFile store(QDir(dir.path()).filePath("Ruxbeat/Ruxbeat.ini"));
      ASSERT_TRUE(store.open(QIODevice::WriteOnly));
      store.write(QByteArray::fromStdString("[General]\n" + name + "=" + c.text + "\n"));
      store.close();
      LoadSettings();
      EXPECT_EQ(read(), c.read.value_or(byDefault)) << name << "=" << c.text;
    }
  }
}

// A store written before the recording options existed keeps its values and gets theirs.
TEST_F(SettingsStoreTest, OlderStoreGetsTheRecordingDefaults) {
  WriteStore("[General]\nMidiInputPort=Pads:out\nMidiRecord=1\n");
  LoadSettings();
  EXPECT_EQ(Settings.MidiInputPort, "Pads:out");
  EXPECT_TRUE(Settings.MidiRecord);
  EXPECT_EQ(Settings.CountIn, SettingsType{}.CountIn);
  EXPECT_EQ(Settings.Metronome, SettingsType{}.Metronome);
}

// A damaged file still gives the values that parse, and saving repairs it instead of being
// refused, so later settings are not lost.
TEST_F(SettingsStoreTest, DamagedFileIsReadWhereItParsesAndRepairedBySaving) {
  WriteStore("[General\nWidth=1000\n\xff[x]]\n");
  LoadSettings();
  EXPECT_EQ(Settings.Width, 1000);
  EXPECT_EQ(Settings.Height, 771);

  Settings.Height = 640;
  SaveSettings();
  Settings = SettingsType{};
  LoadSettings();
  EXPECT_EQ(Settings.Width, 1000);
  EXPECT_EQ(Settings.Height, 640);
}

// A stored size other than the default moves the default position with it.
TEST_F(SettingsStoreTest, MissingPositionCentresTheStoredSize) {
  WriteStore("[General]\nWidth=1001\nHeight=501\n");
  LoadSettings();
  EXPECT_EQ(Settings.Left, 960 - 500);
  EXPECT_EQ(Settings.Top, 540 - 250);
}

// A store that cannot be created (its folder would have to be inside a file) is silent:
// reads give defaults, writes are dropped, nothing throws or crashes.
TEST_F(SettingsStoreTest, UnusableStoreReadsDefaultsAndDropsWrites) {
  WriteStore("");
  UseConfigDir(StoreFile());  // a file where the folder should be

  Settings.Width = 640;
  SaveSettings();
  EXPECT_EQ(ReadRegInteger("Width", 77), 77);
  LoadSettings();
  EXPECT_EQ(Settings, SettingsType{});
  EXPECT_EQ(ReadStore(), "");
}

TEST_F(SettingsStoreTest, AStoreThatIsNotAFileIsNeverOpened) {
  // Reading a FIFO would wait for a writer forever; a device would never end.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(StoreFile()).absolutePath()));
  const QByteArray store = QFile::encodeName(StoreFile());
  const QByteArray fifo = QFile::encodeName(StoreFile() + ".fifo");
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  for (const QString& target : {QString::fromUtf8(fifo), QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(target.toStdString());
    QFile::remove(StoreFile());
    ASSERT_TRUE(QFile::link(target, StoreFile()));
    Settings.Width = 640;
    SaveSettings();
    EXPECT_EQ(ReadRegInteger("Width", 77), 77);
    LoadSettings();
    EXPECT_EQ(Settings, SettingsType{});
    EXPECT_EQ(QFileInfo(StoreFile()).symLinkTarget(), target);
  }
  QFile::remove(StoreFile());
  ASSERT_EQ(::mkfifo(store.constData(), 0600), 0);
  LoadSettings();
  EXPECT_EQ(Settings, SettingsType{});
  struct stat info {};
  ASSERT_EQ(::lstat(store.constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
