/*
 * Writes out-of-range integers into the store, loads them, and checks what each setting becomes,
 * then checks that ClampedSettings leaves in-range values unchanged. An index past either end of a
 * choice table gives that table's default row rather than the nearest row. Window extents and
 * coordinates are clamped to their limits, except that a width below 1 takes the default width.
 * The autosave delay is clamped to its bounds, and a MIDI channel outside 1 to 16 becomes 10.
 */
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "settings/SettingsRanges.h"

namespace {

// One stored value each, read back through the store, and what the program must see.
struct ClampCase {
  // Key name in the store, also printed when a case fails.
  const char* name;
  int stored;
  // Reads the field the key loads into, so one case type covers fields of different names.
  std::function<int(const SettingsType&)> field;
  int expected;
};

using SettingsRangesTest = SettingsFixture;

// The store lasts for the whole test: each case overwrites one key while earlier keys keep their
// last values, and each expectation looks only at the field just written.
TEST_F(SettingsRangesTest, StoredValuesAreBroughtIntoRangeWhenRead) {
  const auto rate = [](const SettingsType& s) { return s.ExportSamplingRate; };
  const auto channels = [](const SettingsType& s) { return s.ExportNumChannels; };
  const auto depth = [](const SettingsType& s) { return s.ExportBitDepth; };
  const auto humanizing = [](const SettingsType& s) { return s.ExportHumanizingValue; };
  const auto backups = [](const SettingsType& s) { return s.SaveNumBackups; };
  const auto width = [](const SettingsType& s) { return s.Width; };
  const auto height = [](const SettingsType& s) { return s.Height; };
  const auto left = [](const SettingsType& s) { return s.Left; };
  const auto top = [](const SettingsType& s) { return s.Top; };
  const auto autosaveDelay = [](const SettingsType& s) { return s.AutosaveDelay; };
  const auto midiChannel = [](const SettingsType& s) { return s.MidiOutputChannel; };
  // For channels, bit depth and backups the default row is not row 0: 2 and INT_MIN channels both
  // give row 1, and 6 or -1 backups give row 5.
  const ClampCase cases[] = {
      {"ExportSamplingRate", 3, rate, 3},  // last row kept
      {"ExportSamplingRate", 4, rate, 0},  // one past the last row: the default row
      {"ExportSamplingRate", -1, rate, 0},
      {"ExportNumChannels", 0, channels, 0},
      {"ExportNumChannels", 2, channels, 1},
      {"ExportNumChannels", INT_MIN, channels, 1},
      {"ExportBitDepth", 0, depth, 0},
      {"ExportBitDepth", 2, depth, 1},
      {"ExportHumanizingValue", 4, humanizing, 4},
      {"ExportHumanizingValue", 5, humanizing, 0},
      {"ExportHumanizingValue", -3, humanizing, 0},
      {"SaveNumBackups", 0, backups, 0},
      {"SaveNumBackups", 6, backups, 5},
      {"SaveNumBackups", -1, backups, 5},
      {"Width", -5, width, 882},
      {"Width", INT_MAX, width, MaxWindowExtent},
      {"Height", 100000, height, MaxWindowExtent},
      {"Height", 1, height, 1},
      {"Left", INT_MIN, left, -MaxWindowCoordinate},
      {"Left", -1200, left, -1200},  // a screen left of the primary one
      {"Top", 99999, top, MaxWindowCoordinate},
      {"AutosaveDelay", 0, autosaveDelay, MinAutosaveDelay},
      {"AutosaveDelay", 61, autosaveDelay, MaxAutosaveDelay},
      {"AutosaveDelay", 30, autosaveDelay, 30},
      {"MidiOutputChannel", 1, midiChannel, 1},
      {"MidiOutputChannel", 16, midiChannel, 16},
      {"MidiOutputChannel", 0, midiChannel, 10},
      {"MidiOutputChannel", 17, midiChannel, 10},
  };
  for (const ClampCase& c : cases) {
    WriteRegInteger(c.name, c.stored);
    // Each load rereads the whole store, so the field reflects the value just written.
    LoadSettings();
    EXPECT_EQ(c.field(Settings), c.expected) << c.name << "=" << c.stored;
  }
}

// Every value already in range is kept as it is, whatever the others hold.
TEST(SettingsRangesPureTest, ValuesInRangeAreKept) {
  // Every field sits at one end of its range or away from its default, so any clamp that moves an
  // in-range value changes the comparison.
  const SettingsType edge{.Left = -MaxWindowCoordinate,
                          .Top = MaxWindowCoordinate,
                          .Width = MaxWindowExtent,
                          .Height = 1,
                          .Maximized = true,
                          .ExportSamplingRate = 3,
                          .ExportNumChannels = 0,
                          .ExportBitDepth = 0,
                          .ExportSplitByInstrument = true,
                          .ExportHumanizingValue = 4,
                          .UpdatePatternPlayPosCursor = false,
                          .UseFancyGraphics = false,
                          .SaveNumBackups = 0,
                          .OutputDevice = "pulse",
                          .AutosaveEnabled = false,
                          .AutosaveDelay = MaxAutosaveDelay,
                          .MidiOutputPort = "module",
                          .MidiOutputChannel = 1,
                          .MidiInputPort = "pads",
                          .MidiRecord = true};
  // Needs no store; comparison uses SettingsType's equality, so every field counts.
  EXPECT_EQ(ClampedSettings(edge), edge);
  // The defaults lie in range too, so clamping them changes nothing.
  EXPECT_EQ(ClampedSettings(SettingsType{}), SettingsType{});
}

}  // namespace
