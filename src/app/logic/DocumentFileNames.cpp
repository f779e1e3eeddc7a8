#include "app/logic/DocumentFileNames.h"

#include <string_view>

#include "engine/NativeFile.h"

std::string FileNameFromSongName(const std::string& name) {
  constexpr std::string_view forbidden = "\\/:*?\"<>|";
  std::string result;
  result.reserve(name.size());
  for (char c : name) {
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    result += control || forbidden.find(c) != std::string_view::npos ? '_' : c;
  }
  // Windows drops trailing dots and spaces from file names; a name of dots alone means a folder.
  const std::size_t first = result.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = result.find_last_not_of(". ");
  if (last == std::string::npos || last < first) return {};
  return result.substr(first, last - first + 1);
}

std::string FileNamePart(const std::string& path) {
  // After the last separator of this system (on Windows a backslash too).
  return TNativeFile::NameOf(TNativeFile::PathOf(path).filename());
}

std::string ChangeFileExtension(const std::string& path, const std::string& extension) {
  const std::size_t fileStart = path.size() - FileNamePart(path).size();
  const std::size_t dot = path.find_last_of('.');
  // A dot before the file part belongs to a folder; one that starts the file name makes it a
  // hidden file's name, not an extension.
  if (dot == std::string::npos || dot <= fileStart) return path + extension;
  return path.substr(0, dot) + extension;
}
