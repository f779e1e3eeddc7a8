/*
 * Runs one WAV export under a modal log window. The window and the exporter both live in this
 * stack frame. The exporter writes its lines into the window, and its progress callback forwards
 * each stage and fraction to the window's progress bar.
 */
#include "app/dialogs/ExportWithLog.h"

#include "app/dialogs/ExportLogWindow.h"
#include "audio/Prompt.h"
#include "export/WavExporter.h"
#include "model/Song.h"

int RunExportWithLog(QWidget* parent, TSong& song, const std::string& fileName,
                     const SettingsType& settings) {
  // The exporter refuses these as well, but only once the log window would be up.
  if (song.FileBusy || song.Playing) return -1;
  TExportLogWindow log(parent);
  TWavExporter exporter(song, log);
  // The lambda holds a reference to log. That reference stays valid because Run returns only after
  // the work has ended, before this frame is left.
  exporter.SetProgress(
      [&log](TWavExporter::TStage stage, double fraction) { log.SetProgress(stage, fraction); });
  return log.Run(
      [&] {
        // The export settings are read through the reference to settings when the worker runs, not
        // copied up front.
        return exporter.ExportToWAV(fileName, settings.ExportSamplingRate,
                                    settings.ExportNumChannels, settings.ExportBitDepth,
                                    settings.ExportSplitByInstrument,
                                    settings.ExportHumanizingValue);
      },
      [] { TPrompt::Current().Ask(ExportFailedText, TPromptIcon::Error, TPromptButtons::Ok); });
}
