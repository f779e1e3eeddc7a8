#pragma once

#include "app/logic/ExportRunner.h"

class TExportLog;

// Runs the export on the calling thread, writing its log to `log`. For tests, and wherever no
// log window is wanted.
class TDirectExportRunner : public TExportRunner {
 public:
  explicit TDirectExportRunner(TExportLog& log) : Log(log) {}
  int Export(TSong& song, const TRequest& request) override;

 private:
  TExportLog& Log;
};
