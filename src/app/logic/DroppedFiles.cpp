/*
 * Collects local-file paths from dropped data; null data or data without URLs gives an empty list.
 */
#include "app/logic/DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

QStringList DroppedLocalFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}
