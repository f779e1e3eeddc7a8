/*
 * Resolves a sample path and checks that it names an existing regular file. On success it returns
 * TNativeFile::NameOf of the normalized path. On failure it returns an empty string with a short
 * reason in whyNot.
 */
#include "app/logic/SampleFileCheck.h"

#include <filesystem>
#include <system_error>

#include "engine/NativeFile.h"

std::string CheckSampleFile(const std::string& path, const std::string& songFolder,
                            std::string& whyNot) {
  namespace fs = std::filesystem;
  whyNot.clear();
  fs::path file = TNativeFile::PathOf(path);
  std::error_code error;
  if (file.is_relative()) {
    // A relative path is resolved against the song folder, or against the working directory when
    // there is none; only the latter can set error.
    file = songFolder.empty() ? fs::absolute(file, error) : TNativeFile::PathOf(songFolder) / file;
    if (error) {
      whyNot = "not found";
      return {};
    }
  }
  file = file.lexically_normal();
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::exists(status)) {
    // A missing file reads as "not found"; any other status error passes on its system message.
    whyNot = error && error != std::errc::no_such_file_or_directory ? error.message() : "not found";
    return {};
  }
  if (fs::is_directory(status)) {
    whyNot = "a folder, not a file";
    return {};
  }
  if (!fs::is_regular_file(status)) {
    whyNot = "not a regular file";
    return {};
  }
  return TNativeFile::NameOf(file);
}
