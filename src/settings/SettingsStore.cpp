/*
 * Reads and writes the settings one value at a time. Each call opens the store through
 * TSettingsBackend, touches one key and closes the store again when its object goes out of scope.
 * LoadSettings reads every field into a local copy and derives the window's default position from
 * the screen's work area. It then clamps the copy and publishes it to Settings in one assignment.
 * SaveSettings writes each field in turn from a copy of Settings. Integers pass through
 * StoredInteger, so a number out of the 32-bit range falls back to the default instead of
 * wrapping.
 */
#include "settings/SettingsStore.h"

#include <limits>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVariant>

#include "settings/Settings.h"
#include "settings/SettingsBackend.h"
#include "settings/SettingsRanges.h"

namespace {

// The stored value as a 32-bit integer; nothing when it is missing, not an integer or too big.
// QVariant::toInt alone would wrap a too-big number instead of refusing it.
std::optional<int> StoredInteger(const QVariant& value) {
  // A registry DWORD is 32 bits of a signed integer, whatever type the access layer gives it.
  if (value.typeId() == QMetaType::UInt) return static_cast<int>(value.toUInt());
  // toLongLong also accepts numeric text, the form INI values come back in. A missing value is an
  // invalid QVariant and fails here, and "5000000000" parses but fails the range check below.
  bool isInteger = false;
  const qlonglong number = value.toLongLong(&isInteger);
  if (!isInteger || number < std::numeric_limits<int>::min() ||
      number > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(number);
}

void WriteValue(const std::string& name, const QVariant& value) {
  // Opened with create, so a write to a missing store makes the store first; every write reopens
  // and syncs, so SaveSettings opens the store once per field.
  auto store = TSettingsBackend::Open(true);
  if (!store) return;
  store->setValue(QString::fromStdString(name), value);
  store->sync();  // a failed write is dropped silently, like any store failure
}

}  // namespace

int ReadRegInteger(const std::string& name, int defaultValue) {
  // Unlike the other reads, this one opens with create: LoadSettings' first read, of Width, comes
  // through here and leaves an empty store behind when none existed.
  const auto store = TSettingsBackend::Open(true);
  if (!store) return defaultValue;
  return StoredInteger(store->value(QString::fromStdString(name))).value_or(defaultValue);
}

bool ReadRegBool(const std::string& name, bool defaultValue) {
  // Opened without create: a missing store gives the default and stays missing.
  const auto store = TSettingsBackend::Open(false);
  if (!store) return defaultValue;
  const QVariant stored = store->value(QString::fromStdString(name));
  // We write 0 and 1; a hand-edited store says true or false as often.
  const QString word = stored.toString().trimmed();
  if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  const std::optional<int> value = StoredInteger(stored);
  // Any nonzero integer reads as true, 2 or -1 alike; text that is neither word nor integer gives
  // the default.
  return value ? *value != 0 : defaultValue;
}

void WriteRegInteger(const std::string& name, int value) {
  WriteValue(name, value);
}

void WriteRegBool(const std::string& name, bool value) {
  // Written as 0 or 1, which ReadRegBool's integer path reads back.
  WriteValue(name, value ? 1 : 0);
}

std::string ReadRegString(const std::string& name, const std::string& defaultValue) {
  const auto store = TSettingsBackend::Open(false);
  if (!store) return defaultValue;
  const QVariant value = store->value(QString::fromStdString(name));
  // Only a missing value, an invalid QVariant, falls back; any stored value of any type is turned
  // into text.
  return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void WriteRegString(const std::string& name, const std::string& value) {
  WriteValue(name, QString::fromStdString(value));
}

std::string SettingsFileName() {
  // Empty when the store is the Windows registry, as TSettingsBackend::IniFileName returns.
  return TSettingsBackend::IniFileName().toStdString();
}

QRect SettingsWorkArea() {
  // Only a GUI application knows screens; asking without one would abort.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // An empty available geometry is treated like no screen and falls through to the fallback
      // area.
      if (!area.isEmpty()) return area;
    }
  }
  return QRect(0, 0, FallbackWorkAreaWidth, FallbackWorkAreaHeight);
}

void LoadSettings() {
  // A default-constructed SettingsType, the fallback for every read below.
  const SettingsType defaults;
  SettingsType s;
  // A window without area cannot be shown or grabbed; such sizes only come from a damaged store.
  s.Width = ReadRegInteger("Width", defaults.Width);
  if (s.Width <= 0) s.Width = defaults.Width;
  s.Height = ReadRegInteger("Height", defaults.Height);
  if (s.Height <= 0) s.Height = defaults.Height;
  // Asked for only after Width and Height are settled, since the centred default of Left and Top
  // depends on them.
  const QRect area = SettingsWorkArea();
  // The default comes from CentredOrigin with the work area's origin and extent and the width just
  // read; a stored Left replaces it.
  s.Left = ReadRegInteger("Left", CentredOrigin(area.x(), area.width(), s.Width));
  s.Top = ReadRegInteger("Top", CentredOrigin(area.y(), area.height(), s.Height));
  s.Maximized = ReadRegBool("Maximized", defaults.Maximized);
  // Row indexes are read raw here; ClampedSettings below turns one that names no row into the
  // default row.
  s.ExportSamplingRate = ReadRegInteger("ExportSamplingRate", defaults.ExportSamplingRate);
  s.ExportNumChannels = ReadRegInteger("ExportNumChannels", defaults.ExportNumChannels);
  s.ExportBitDepth = ReadRegInteger("ExportBitDepth", defaults.ExportBitDepth);
  s.ExportSplitByInstrument =
      ReadRegBool("ExportSplitByInstrument", defaults.ExportSplitByInstrument);
  s.ExportHumanizingValue = ReadRegInteger("ExportHumanizingValue", defaults.ExportHumanizingValue);
  s.ExportNormalize = ReadRegBool("ExportNormalize", defaults.ExportNormalize);
  s.UpdatePatternPlayPosCursor =
      ReadRegBool("UpdatePatternPlayPosCursor", defaults.UpdatePatternPlayPosCursor);
  s.UseFancyGraphics = ReadRegBool("UseFancyGraphics", defaults.UseFancyGraphics);
  s.SaveNumBackups = ReadRegInteger("SaveNumBackups", defaults.SaveNumBackups);
  s.OutputDevice = ReadRegString("OutputDevice", defaults.OutputDevice);
  s.AutosaveEnabled = ReadRegBool("AutosaveEnabled", defaults.AutosaveEnabled);
  // A delay out of range is clamped to MinAutosaveDelay..MaxAutosaveDelay later, not replaced by
  // the default.
  s.AutosaveDelay = ReadRegInteger("AutosaveDelay", defaults.AutosaveDelay);
  s.MidiOutputPort = ReadRegString("MidiOutputPort", defaults.MidiOutputPort);
  // A channel outside MinMidiChannel..MaxMidiChannel is later replaced by DefaultMidiChannel
  // rather than clamped to the nearest one.
  s.MidiOutputChannel = ReadRegInteger("MidiOutputChannel", defaults.MidiOutputChannel);
  s.MidiInputPort = ReadRegString("MidiInputPort", defaults.MidiInputPort);
  s.MidiRecord = ReadRegBool("MidiRecord", defaults.MidiRecord);
  s.CountIn = ReadRegBool("CountIn", defaults.CountIn);
  s.Metronome = ReadRegBool("Metronome", defaults.Metronome);
  // Clamping before this single assignment keeps every out-of-range value from the store out of
  // Settings.
  Settings = ClampedSettings(s);
}

void SaveSettings() {
  // Works on a copy of Settings; each write below opens, sets and syncs the store on its own, so a
  // store that fails drops each write separately.
  const SettingsType s = Settings;
  WriteRegInteger("Left", s.Left);
  WriteRegInteger("Top", s.Top);
  WriteRegInteger("Width", s.Width);
  WriteRegInteger("Height", s.Height);
  WriteRegBool("Maximized", s.Maximized);
  WriteRegInteger("ExportSamplingRate", s.ExportSamplingRate);
  WriteRegInteger("ExportNumChannels", s.ExportNumChannels);
  WriteRegInteger("ExportBitDepth", s.ExportBitDepth);
  WriteRegBool("ExportSplitByInstrument", s.ExportSplitByInstrument);
  WriteRegInteger("ExportHumanizingValue", s.ExportHumanizingValue);
  WriteRegBool("ExportNormalize", s.ExportNormalize);
  WriteRegBool("UpdatePatternPlayPosCursor", s.UpdatePatternPlayPosCursor);
  WriteRegBool("UseFancyGraphics", s.UseFancyGraphics);
  WriteRegInteger("SaveNumBackups", s.SaveNumBackups);
  WriteRegString("OutputDevice", s.OutputDevice);
  WriteRegBool("AutosaveEnabled", s.AutosaveEnabled);
  WriteRegInteger("AutosaveDelay", s.AutosaveDelay);
  WriteRegString("MidiOutputPort", s.MidiOutputPort);
  WriteRegInteger("MidiOutputChannel", s.MidiOutputChannel);
  WriteRegString("MidiInputPort", s.MidiInputPort);
  WriteRegBool("MidiRecord", s.MidiRecord);
  WriteRegBool("CountIn", s.CountIn);
  WriteRegBool("Metronome", s.Metronome);
}
