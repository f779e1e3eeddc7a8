/*
 * Implements ClampedSettings. Small helpers force each field into its range, and a
 * default-constructed SettingsType supplies the fallback for any value that cannot be kept.
 */
#include "settings/SettingsRanges.h"

#include <algorithm>

#include "settings/ChoiceTables.h"

namespace {

// Keeps index when it names a row of table, else returns fallback. For example, row 7 of the
// four-row sampling rate table becomes the default row, and so does row -1.
template <class Table>
int Row(const Table& table, int index, int fallback) {
  return index >= 0 && index < static_cast<int>(table.size()) ? index : fallback;
}

// Below 1 takes the fallback, above MaxWindowExtent is capped at it: 0 gives the default, 40000
// gives 32767.
int Extent(int value, int fallback) {
  return value < 1 ? fallback : std::min(value, MaxWindowExtent);
}

}  // namespace

SettingsType ClampedSettings(SettingsType s) {
  const SettingsType defaults;
  s.Width = Extent(s.Width, defaults.Width);
  s.Height = Extent(s.Height, defaults.Height);
  s.Left = std::clamp(s.Left, -MaxWindowCoordinate, MaxWindowCoordinate);
  s.Top = std::clamp(s.Top, -MaxWindowCoordinate, MaxWindowCoordinate);
  s.ExportSamplingRate =
      Row(ExportSamplingRateTable, s.ExportSamplingRate, defaults.ExportSamplingRate);
  s.ExportNumChannels = Row(ExportChannelNumTable, s.ExportNumChannels, defaults.ExportNumChannels);
  s.ExportBitDepth = Row(ExportBitDepthTable, s.ExportBitDepth, defaults.ExportBitDepth);
  s.ExportHumanizingValue =
      Row(ExportHumanizingTable, s.ExportHumanizingValue, defaults.ExportHumanizingValue);
  s.SaveNumBackups = Row(BackupsTable, s.SaveNumBackups, defaults.SaveNumBackups);
  s.AutosaveDelay = std::clamp(s.AutosaveDelay, MinAutosaveDelay, MaxAutosaveDelay);
  // A channel that is none at all goes back to the drum channel, not to the nearest one.
  if (s.MidiOutputChannel < MinMidiChannel || s.MidiOutputChannel > MaxMidiChannel)
    s.MidiOutputChannel = DefaultMidiChannel;
  return s;
}
