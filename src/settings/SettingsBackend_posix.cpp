#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/SettingsBackend.h"

QString TSettingsBackend::IniFileName() {
  const QString configDir = qEnvironmentVariable("RUXBEAT_CONFIG_DIR");
  if (!configDir.isEmpty()) return QDir(configDir).filePath("Ruxbeat/Ruxbeat.ini");
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "Ruxbeat", "Ruxbeat").fileName();
}

std::unique_ptr<QSettings> TSettingsBackend::Open(bool create) {
  const QString fileName = IniFileName();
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
  auto store = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
  // A file with damaged lines (FormatError) still gives the values that parsed, and the next
  // write rewrites it whole; refusing it would keep every later setting from being saved.
  if (store->status() == QSettings::AccessError) return nullptr;
  return store;
}
