#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "export/ExportLog.h"
#include "export/WavExporter.h"

class QCloseEvent;
class QPlainTextEdit;
class QProgressBar;

// The log of an export: a 400 x 300 window centred on the desktop, silver text on black in a
// scrolling box, with a progress bar for mixing and encoding below it.
//
// Run() performs the export on a worker thread while this window is shown modally, so the
// window keeps painting and the rest of the program takes no input. Lines and progress may be
// written from any thread: from the worker they are posted to the UI thread in the order
// written (never waited for), so every line shows as soon as the UI thread gets to it.
class TExportLogWindow : public QDialog, public TExportLog {
  Q_OBJECT

 public:
  // How long the log stays up after a successful export, so the outcome can be read.
  static constexpr int DefaultLingerMs = 2000;

  explicit TExportLogWindow(QWidget* parent = nullptr);
  ~TExportLogWindow() override;

  // Shows the window modally and runs `work` on a worker thread; returns its result (-1 when
  // it throws). Questions the work asks through TPrompt::Current() are answered on the UI
  // thread. After a result of 0 the window closes LingerMs later (a timer: the UI keeps
  // running); after any other result it returns at once, the window hidden, for the caller to
  // show it again while the failure is reported.
  int Run(const std::function<int()>& work);

  // TExportLog, from any thread. Run() has shown the window before the work starts and closes
  // it after, so Open and Close have nothing to do.
  void AddLine(const std::string& line) override;
  void AppendToLast(const std::string& text) override;

  // From any thread: the stage of the current file and how far it got (0..1).
  void SetProgress(TWavExporter::TStage stage, double fraction);

  void SetLingerMs(int ms) { LingerMs = ms; }
  // Everything written so far, one line each, as shown.
  QString Text() const;
  bool Running() const { return Working; }

  // Escape closes the log only once the export has ended.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs `update` on the UI thread: now when called there, else posted.
  void OnUi(std::function<void()> update);
  void Finish(int result);

  QPlainTextEdit* LogText;
  QProgressBar* Progress;
  int LingerMs = DefaultLingerMs;
  bool Working = false;
  int Result = -1;
};
