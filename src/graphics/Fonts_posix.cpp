/*
 * Registers the Tahoma files of a fixed wine fonts folder as application fonts, once per process,
 * and maps face names case-insensitively to the families drawn with.
 */
#include <QDir>
#include <QFontDatabase>
#include <QMutex>
#include <QMutexLocker>

#include "graphics/Fonts.h"

namespace {

constexpr const char* kWineFontsDir = "/usr/share/wine/fonts";

}  // namespace

bool RegisterFonts() {
  // The mutex and statics make the folder scan run once; later calls return its first result even
  // if the files appear afterwards.
  static QMutex mutex;
  static bool done = false;
  static bool found = false;
  QMutexLocker lock(&mutex);
  if (done) return found;
  done = true;
  const QDir dir(QString::fromLatin1(kWineFontsDir));
  // Only the two Tahoma files: the folder's other fonts would shadow the system's own.
  for (const QString& name : dir.entryList({"tahoma*.ttf"}, QDir::Files, QDir::Name)) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
    // A file that fails to load (id -1) or supplies another family does not count as found.
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains("Tahoma")) found = true;
  }
  return found;
}

QString ResolveFamily(const QString& family) {
  if (family.compare("Arial", Qt::CaseInsensitive) == 0) return "Liberation Sans";
  if (family.compare("Arial Narrow", Qt::CaseInsensitive) == 0) return "Liberation Sans Narrow";
  // Any spelling, such as "TAHOMA", comes back as "Tahoma".
  if (family.compare("Tahoma", Qt::CaseInsensitive) == 0) return "Tahoma";
  return family;
}
