#pragma once

#include <memory>

#include <QPointer>

#include "app/logic/ExportRunner.h"

class QWidget;
class TExportLogWindow;

// Runs the Export command's export under the log window: on a worker thread while the log is
// modal over `parent`, so the log shows every line and the progress as they come and the rest
// of the program takes no input. A song that is busy with a file or playing is refused with -1
// before any window shows.
//
// After a failure the log stays up (no longer modal) until the next question asked through
// TPrompt::Current() has been answered (the command's "Failed to export song!"), so the box
// and the reason can be read side by side; or until the user closes it, the next export
// starts or the runner goes.
class TLogWindowExportRunner : public TExportRunner {
 public:
  explicit TLogWindowExportRunner(QWidget* parent);
  ~TLogWindowExportRunner() override;
  TLogWindowExportRunner(const TLogWindowExportRunner&) = delete;
  TLogWindowExportRunner& operator=(const TLogWindowExportRunner&) = delete;

  int Export(TSong& song, const TRequest& request) override;

  // The log of the export that ran last; null before the first. Tests read it; after a
  // success it has closed.
  TExportLogWindow* LastLog() const;
  // How long the log stays up after a success, in milliseconds.
  void SetLingerMs(int ms) { LingerMs = ms; }

 private:
  class TFailureWatch;
  void EndFailureWatch();

  QPointer<QWidget> Parent;
  // A child of Parent as well: should the parent go first, it takes the log with it.
  QPointer<TExportLogWindow> Log;
  std::unique_ptr<TFailureWatch> Watch;
  int LingerMs;
};
