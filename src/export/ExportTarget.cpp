#include "export/ExportTarget.h"

#include <filesystem>

#include "engine/NativeFile.h"
#include "export/OutputFile.h"
#include "model/Song.h"

namespace fs = std::filesystem;

std::string ExportTargetRefusal(const TSong& song, const std::string& fileName) {
  // Names are UTF-8; on Windows std::filesystem would read narrow names in the ANSI code page.
  const fs::path target = TNativeFile::PathOf(fileName);
  // Asked first: a device may be no file the file system lists (Windows' "NUL", "CON"...).
  const TOutputFile::TTarget found = TOutputFile::Inspect(fileName);
  if (found.Exists && !found.Regular)
    return "Not overwriting " + fileName + ": it is " + found.Kind;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(target, error))) return "";
  if (!song.FileName.empty() && fs::equivalent(TNativeFile::PathOf(song.FileName), target, error))
    return "Not overwriting the song file: " + fileName;
  for (const auto& instrument : song.Instruments) {
    for (const TSample& slot : instrument->Samples) {
      if (slot.FileName.empty()) continue;
      fs::path sample = TNativeFile::PathOf(slot.FileName);
      if (sample.is_relative() && !song.Folder.empty())
        sample = TNativeFile::PathOf(song.Folder) / sample;
      if (fs::equivalent(sample, target, error))
        return "Not overwriting a sample file of the song: " + fileName;
    }
  }
  return "";
}
