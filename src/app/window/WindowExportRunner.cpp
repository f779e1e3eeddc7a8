#include "app/window/WindowExportRunner.h"

// Temporary: refuses until the export log window is merged.
int TWindowExportRunner::Export(TSong&, const TRequest&) {
  return -1;
}
