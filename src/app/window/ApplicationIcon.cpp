#include "app/window/ApplicationIcon.h"

#include <QString>

// Outside any namespace, as Q_INIT_RESOURCE requires: the icons live in a static library.
static void InitResources() {
  Q_INIT_RESOURCE(ApplicationIcon);
}

QIcon TApplicationIcon::Icon() {
  InitResources();
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/application-icon/%1.png").arg(size), QSize(size, size));
  return icon;
}

const char* TApplicationIcon::DesktopId() {
  return "io.github.ruxbeat.Ruxbeat";
}
