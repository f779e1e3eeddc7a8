#pragma once

#include "app/dialogs/LogWindowExportRunner.h"

// The Export command's runner: the export log window over the main window.
using TWindowExportRunner = TLogWindowExportRunner;
