#include <objbase.h>

#include <QFile>
#include <QString>

#include "model/Trash.h"

std::string TTrash::Name() {
  return "Recycle Bin";
}

bool TTrash::MoveToTrash(const std::string& path) {
  // The shell's file operation behind QFile::moveToTrash needs COM on the calling thread; a
  // thread that has it already (in either model) keeps it as it is.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const bool moved = QFile::moveToTrash(QString::fromStdString(path));
  if (SUCCEEDED(com)) ::CoUninitialize();
  return moved;
}
