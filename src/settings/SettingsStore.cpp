#include "settings/SettingsStore.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <limits>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVariant>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "settings/Settings.h"
#include "settings/SettingsRanges.h"

namespace {

// The INI file of the store, empty when the store is the registry.
QString IniFileName() {
  const QString configDir = qEnvironmentVariable("RUXBEAT_CONFIG_DIR");
  if (!configDir.isEmpty()) return QDir(configDir).filePath("Ruxbeat/Ruxbeat.ini");
#ifdef Q_OS_WIN
  return {};
#else
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "Ruxbeat", "Ruxbeat").fileName();
#endif
}

#ifdef Q_OS_WIN
// Opens the registry key, creating it first when asked; nullptr when that fails.
std::unique_ptr<QSettings> OpenRegistryKey(bool create) {
  const wchar_t* path = L"Software\\Ruxbeat";
  HKEY key = nullptr;
  const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                                  KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                                : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return nullptr;
  RegCloseKey(key);
  return std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software\\Ruxbeat",
                                     QSettings::NativeFormat);
}
#endif

// Opens the store, creating an empty one first when asked (so that the first start leaves a
// store behind even when nothing is written). nullptr when the store is missing and may not
// be created, or cannot be created or accessed.
std::unique_ptr<QSettings> OpenStore(bool create) {
  const QString fileName = IniFileName();
#ifdef Q_OS_WIN
  if (fileName.isEmpty()) return OpenRegistryKey(create);
#endif
#ifdef Q_OS_WIN
  if (!QFileInfo::exists(fileName)) {
    if (!create) return nullptr;
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) return nullptr;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
  }
#else
  // Only a regular file can be the store: reading a FIFO or a device put in its place would
  // wait forever or never end. The empty store is created without blocking for the same
  // reason.
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) {
    if (errno != ENOENT || !create) return nullptr;
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) return nullptr;
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    if (::stat(path.constData(), &info) != 0) return nullptr;
  }
  if (!S_ISREG(info.st_mode)) return nullptr;
#endif
  auto store = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
  // A file with damaged lines (FormatError) still gives the values that parsed, and the next
  // write rewrites it whole; refusing it would keep every later setting from being saved.
  if (store->status() == QSettings::AccessError) return nullptr;
  return store;
}

// The stored value as a 32-bit integer; nothing when it is missing, not an integer or too big.
// QVariant::toInt alone would wrap a too-big number instead of refusing it.
std::optional<int> StoredInteger(const QVariant& value) {
  // A registry DWORD is 32 bits of a signed integer, whatever type the access layer gives it.
  if (value.typeId() == QMetaType::UInt) return static_cast<int>(value.toUInt());
  bool isInteger = false;
  const qlonglong number = value.toLongLong(&isInteger);
  if (!isInteger || number < std::numeric_limits<int>::min() ||
      number > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(number);
}

void WriteValue(const std::string& name, const QVariant& value) {
  auto store = OpenStore(true);
  if (!store) return;
  store->setValue(QString::fromStdString(name), value);
  store->sync();  // a failed write is dropped silently, like any store failure
}

}  // namespace

int ReadRegInteger(const std::string& name, int defaultValue) {
  const auto store = OpenStore(true);
  if (!store) return defaultValue;
  return StoredInteger(store->value(QString::fromStdString(name))).value_or(defaultValue);
}

bool ReadRegBool(const std::string& name, bool defaultValue) {
  const auto store = OpenStore(false);
  if (!store) return defaultValue;
  const std::optional<int> value = StoredInteger(store->value(QString::fromStdString(name)));
  return value ? *value != 0 : defaultValue;
}

void WriteRegInteger(const std::string& name, int value) {
  WriteValue(name, value);
}

void WriteRegBool(const std::string& name, bool value) {
  WriteValue(name, value ? 1 : 0);
}

std::string ReadRegString(const std::string& name, const std::string& defaultValue) {
  const auto store = OpenStore(false);
  if (!store) return defaultValue;
  const QVariant value = store->value(QString::fromStdString(name));
  return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void WriteRegString(const std::string& name, const std::string& value) {
  WriteValue(name, QString::fromStdString(value));
}

std::string SettingsFileName() {
  return IniFileName().toStdString();
}

QRect SettingsWorkArea() {
  // Only a GUI application knows screens; asking without one would abort.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      if (!area.isEmpty()) return area;
    }
  }
  return QRect(0, 0, FallbackWorkAreaWidth, FallbackWorkAreaHeight);
}

void LoadSettings() {
  const SettingsType defaults;
  SettingsType s;
  // A window without area cannot be shown or grabbed; such sizes only come from a damaged store.
  s.Width = ReadRegInteger("Width", defaults.Width);
  if (s.Width <= 0) s.Width = defaults.Width;
  s.Height = ReadRegInteger("Height", defaults.Height);
  if (s.Height <= 0) s.Height = defaults.Height;
  const QRect area = SettingsWorkArea();
  s.Left = ReadRegInteger("Left", CentredOrigin(area.x(), area.width(), s.Width));
  s.Top = ReadRegInteger("Top", CentredOrigin(area.y(), area.height(), s.Height));
  s.Maximized = ReadRegBool("Maximized", defaults.Maximized);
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
  s.AutosaveDelay = ReadRegInteger("AutosaveDelay", defaults.AutosaveDelay);
  Settings = ClampedSettings(s);
}

void SaveSettings() {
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
}
