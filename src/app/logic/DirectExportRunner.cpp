/*
 * Builds a WAV exporter on the song and the log, applies the normalize choice, and returns the
 * exporter's result unchanged.
 */
#include "app/logic/DirectExportRunner.h"

#include "export/WavExporter.h"

int TDirectExportRunner::Export(TSong& song, const TRequest& request) {
  TWavExporter exporter(song, Log);
  exporter.SetNormalize(request.Normalize);
  return exporter.ExportToWAV(request.FileName, request.SamplingRate, request.NumChannels,
                              request.BitDepth, request.SplitByInstrument, request.HumanizingValue);
}
