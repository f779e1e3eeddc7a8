#pragma once

#include "app/logic/ExportRunner.h"

class QWidget;

// Runs the Export command's export with the log window over `parent`.
class TWindowExportRunner : public TExportRunner {
 public:
  explicit TWindowExportRunner(QWidget* parent) : Parent(parent) {}
  int Export(TSong& song, const TRequest& request) override;

 private:
  QWidget* Parent;
};
