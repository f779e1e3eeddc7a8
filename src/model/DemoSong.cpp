#include "model/DemoSong.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

#include "engine/NativeFile.h"

// Both are paths relative to the program's folder, set by the build: the installed data folder
// (from the install layout's bin and data folders) and the build folder's demo assets.
#ifndef RUXBEAT_DEMO_FROM_BIN
#error "RUXBEAT_DEMO_FROM_BIN must be defined by the build"
#endif
#ifndef RUXBEAT_DEMO_FROM_BUILD
#error "RUXBEAT_DEMO_FROM_BUILD must be defined by the build"
#endif

std::optional<std::string> TDemoSong::Find(const std::string& programDir) {
  namespace fs = std::filesystem;
  for (const char* relative : {RUXBEAT_DEMO_FROM_BIN, RUXBEAT_DEMO_FROM_BUILD}) {
    const fs::path song = TNativeFile::PathOf(programDir) / relative / "demo.rx";
    std::error_code error;
    if (fs::is_regular_file(song, error)) return TNativeFile::NameOf(song.lexically_normal());
  }
  return std::nullopt;
}

std::optional<std::string> TDemoSong::Find() {
  return Find(QCoreApplication::applicationDirPath().toStdString());
}
