#pragma once

#include <memory>

#include <QSettings>
#include <QString>

// Where the settings store lives on this system (see SettingsStore.h): opened here, one file per
// platform; what is read and written is the same everywhere.
class TSettingsBackend {
 public:
  // The INI file of the store, or an empty string when the store is the Windows registry.
  static QString IniFileName();
  // Opens the store, creating an empty one first when asked (so that the first start leaves a
  // store behind even when nothing is written). nullptr when the store is missing and may not
  // be created, or cannot be created or accessed.
  static std::unique_ptr<QSettings> Open(bool create);
};
