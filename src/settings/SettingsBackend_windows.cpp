/*
 * Opens the Windows settings store. By default it is the current user's registry key; when the
 * configuration-folder environment variable names a folder, it is an INI file there instead.
 * Either way the caller gets a QSettings object, or nullptr when the store is missing and may not
 * be created, or cannot be opened.
 */
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/SettingsBackend.h"

namespace {

// Opens the registry key, creating it first when asked; nullptr when that fails. Values are
// then read and written by QSettings, which keeps integers as REG_DWORD.
std::unique_ptr<QSettings> OpenRegistryKey(bool create) {
  const wchar_t* path = L"Software\\Ruxbeat";
  HKEY key = nullptr;
  const LSTATUS status = create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                                    KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                                : ::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  // The handle only proves that the key exists or was just made; it is closed at once, and
  // QSettings opens the same key again by its full path.
  if (status != ERROR_SUCCESS) return nullptr;
  ::RegCloseKey(key);
  return std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software\\Ruxbeat",
                                     QSettings::NativeFormat);
}

}  // namespace

QString TSettingsBackend::IniFileName() {
  const QString configDir = qEnvironmentVariable("RUXBEAT_CONFIG_DIR");
  if (!configDir.isEmpty()) return QDir(configDir).filePath("Ruxbeat/Ruxbeat.ini");
  return {};
}

std::unique_ptr<QSettings> TSettingsBackend::Open(bool create) {
  const QString fileName = IniFileName();
  if (fileName.isEmpty()) return OpenRegistryKey(create);
  if (!QFileInfo::exists(fileName)) {
    if (!create) return nullptr;
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) return nullptr;
    QFile file(fileName);
    // Opening for writing creates the empty file, and QFile closes it again when file goes out of
    // scope.
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
  }
  auto store = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
  if (store->status() == QSettings::AccessError) return nullptr;
  return store;
}
