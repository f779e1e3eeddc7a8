#include "app/dialogs/LogWindowExportRunner.h"

#include "app/dialogs/ExportLogWindow.h"
#include "audio/Prompt.h"
#include "export/WavExporter.h"
#include "model/Song.h"

// Passes the next question to the prompt it replaced and closes the log once it is answered.
class TLogWindowExportRunner::TFailureWatch : public TPrompt {
 public:
  explicit TFailureWatch(TExportLogWindow& log)
      : Log(log), Inner(TPrompt::Current()), Previous(TPrompt::SetCurrent(this)) {}
  ~TFailureWatch() override { Uninstall(); }
  TFailureWatch(const TFailureWatch&) = delete;
  TFailureWatch& operator=(const TFailureWatch&) = delete;

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, TPromptButtons buttons) override {
    const TPromptAnswer answer = Inner.Ask(text, icon, buttons);
    Uninstall();
    Log.close();
    return answer;
  }

 private:
  // Restores the replaced prompt, unless another has been installed over this one since.
  void Uninstall() {
    if (Installed && &TPrompt::Current() == this) TPrompt::SetCurrent(Previous);
    Installed = false;
  }

  TExportLogWindow& Log;
  TPrompt& Inner;
  TPrompt* Previous;
  bool Installed = true;
};

TLogWindowExportRunner::TLogWindowExportRunner(QWidget* parent)
    : Parent(parent), LingerMs(TExportLogWindow::DefaultLingerMs) {}

TLogWindowExportRunner::~TLogWindowExportRunner() {
  EndFailureWatch();
  delete Log.data();
}

TExportLogWindow* TLogWindowExportRunner::LastLog() const {
  return Log.data();
}

void TLogWindowExportRunner::EndFailureWatch() {
  Watch.reset();
  if (Log) Log->close();
}

int TLogWindowExportRunner::Export(TSong& song, const TRequest& request) {
  EndFailureWatch();
  // The exporter refuses these as well, but only once the log window would be up.
  if (song.FileBusy || song.Playing) return -1;
  delete Log.data();
  Log = new TExportLogWindow(Parent);
  Log->SetLingerMs(LingerMs);
  TExportLogWindow& log = *Log;
  TWavExporter exporter(song, log);
  exporter.SetNormalize(request.Normalize);
  exporter.SetProgress(
      [&log](TWavExporter::TStage stage, double fraction) { log.SetProgress(stage, fraction); });
  const int result = log.Run([&] {
    return exporter.ExportToWAV(request.FileName, request.SamplingRate, request.NumChannels,
                                request.BitDepth, request.SplitByInstrument,
                                request.HumanizingValue);
  });
  if (result != 0) {
    log.setModal(false);
    log.show();
    Watch = std::make_unique<TFailureWatch>(log);
  }
  return result;
}
