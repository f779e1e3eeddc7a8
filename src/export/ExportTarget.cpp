#include "export/ExportTarget.h"

#include <filesystem>

#include "export/OutputFile.h"
#include "model/Song.h"

namespace fs = std::filesystem;

std::string ExportTargetRefusal(const TSong& song, const std::string& fileName) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(fileName, error))) return "";
  if (!song.FileName.empty() && fs::equivalent(song.FileName, fileName, error))
    return "Not overwriting the song file: " + fileName;
  for (const auto& instrument : song.Instruments) {
    for (const TSample& slot : instrument->Samples) {
      if (slot.FileName.empty()) continue;
      fs::path sample(slot.FileName);
      if (sample.is_relative() && !song.Folder.empty()) sample = fs::path(song.Folder) / sample;
      if (fs::equivalent(sample, fileName, error))
        return "Not overwriting a sample file of the song: " + fileName;
    }
  }
  const TOutputFile::TTarget target = TOutputFile::Inspect(fileName);
  if (target.Exists && !target.Regular)
    return "Not overwriting " + fileName + ": it is " + target.Kind;
  return "";
}
