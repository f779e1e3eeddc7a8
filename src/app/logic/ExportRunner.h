#pragma once

#include <string>

class TSong;

// Runs a WAV export of the song for the Export command. The window's runner shows the export
// log window and runs the export on a worker thread while the window takes no input; the plain
// runner (TDirectExportRunner) runs it on the calling thread.
class TExportRunner {
 public:
  // The arguments of TWavExporter::ExportToWAV; the four numbers are rows of the export choice
  // tables, as the settings hold them.
  struct TRequest {
    std::string FileName;
    int SamplingRate = 0;
    int NumChannels = 1;
    int BitDepth = 1;
    bool SplitByInstrument = false;
    int HumanizingValue = 0;
    bool Normalize = false;
  };

  virtual ~TExportRunner() = default;
  // Blocks the caller until the export has ended (the window's runner keeps the event loop
  // running meanwhile). Returns the exporter's result: 0 when every file was written, else -1.
  virtual int Export(TSong& song, const TRequest& request) = 0;
};
