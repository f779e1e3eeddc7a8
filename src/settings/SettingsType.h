#pragma once

#include <string>

// The work area assumed when no screen is known (no GUI application, or no screen attached).
inline constexpr int FallbackWorkAreaWidth = 1920;
inline constexpr int FallbackWorkAreaHeight = 1080;

inline constexpr int DefaultWindowWidth = 882;
inline constexpr int DefaultWindowHeight = 771;

// Seconds an edit may wait before it is in a recovery snapshot.
inline constexpr int MinAutosaveDelay = 1;
inline constexpr int MaxAutosaveDelay = 60;

// MIDI channels as musicians count them; 10 is General MIDI's drum channel.
inline constexpr int MinMidiChannel = 1;
inline constexpr int MaxMidiChannel = 16;
inline constexpr int DefaultMidiChannel = 10;

// Start of a window of `size` centred in an area [areaStart, areaStart + areaExtent).
// Each half is truncated on its own (a window may sit one pixel off true centre).
constexpr int CentredOrigin(int areaStart, int areaExtent, int size) {
  return areaStart + areaExtent / 2 - size / 2;
}

// The user's settings. The export and backup fields are row indexes into the choice tables
// (settings/ChoiceTables.h); they are stored as read and brought into range where used.
struct SettingsType {
  // Until the store is read, the window is centred on the fallback work area.
  int Left = CentredOrigin(0, FallbackWorkAreaWidth, DefaultWindowWidth);
  int Top = CentredOrigin(0, FallbackWorkAreaHeight, DefaultWindowHeight);
  int Width = DefaultWindowWidth;
  int Height = DefaultWindowHeight;
  bool Maximized = false;
  int ExportSamplingRate = 0;  // 44100 Hz
  int ExportNumChannels = 1;   // Stereo
  int ExportBitDepth = 1;      // 32bit
  bool ExportSplitByInstrument = false;
  int ExportHumanizingValue = 0;  // Machine
  // Scale the mix so that its peak sits just below full scale.
  bool ExportNormalize = false;
  bool UpdatePatternPlayPosCursor = true;
  bool UseFancyGraphics = true;
  int SaveNumBackups = 5;  // the row "5"
  // The audio output opened at start-up: a name or index of a device from the output list;
  // empty for the system's default.
  std::string OutputDevice;
  // Recovery snapshots of unsaved work, taken AutosaveDelay seconds after an edit.
  bool AutosaveEnabled = true;
  int AutosaveDelay = 2;
  // Live MIDI: the port hits are sent to and the channel they go on, the port whose notes play
  // (and, with MidiRecord, are recorded into) the instruments. Empty ports: none.
  std::string MidiOutputPort;
  int MidiOutputChannel = DefaultMidiChannel;
  std::string MidiInputPort;
  bool MidiRecord = false;
  // Recording: a bar counted in by the metronome when recording starts playback; the metronome's
  // click while playing (the transport bar's toggle).
  bool CountIn = true;
  bool Metronome = false;

  bool operator==(const SettingsType&) const = default;
};
