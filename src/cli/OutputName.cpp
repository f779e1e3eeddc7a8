/*
 * Turns a relative command-line output name into an absolute one from the current folder, and
 * returns the name unchanged if that fails.
 */
#include "cli/OutputName.h"

#include <filesystem>
#include <system_error>

#include "engine/NativeFile.h"

std::string AbsoluteOutputName(const std::string& name) {
  const std::filesystem::path path = TNativeFile::PathOf(name);
  if (path.is_absolute()) return name;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? name : TNativeFile::NameOf(absolute);
}
