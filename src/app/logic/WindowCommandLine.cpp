/*
 * Builds the help and version texts, and picks the text to print from the first help or version
 * option among the arguments.
 */
#include "app/logic/WindowCommandLine.h"

#ifndef RUXBEAT_VERSION
#error "RUXBEAT_VERSION must be defined by the build"
#endif

std::string TWindowCommandLine::Help() {
  return "Usage: ruxbeat [options] [SONG.rx]\n"
         "Edits drum patterns on a step grid, arranges them into a song, plays and exports "
         "it.\n"
         "\n"
         "Options:\n"
         "  -h, --help  Shows this help and exits.\n"
         "  --version   Shows the version and exits.\n"
         "\n"
         "Arguments:\n"
         "  SONG.rx     The song to open; without it the window starts with a new song.\n";
}

std::string TWindowCommandLine::Version() {
  return std::string("ruxbeat ") + RUXBEAT_VERSION + "\n";
}

std::optional<std::string> TWindowCommandLine::Answer(const std::vector<std::string>& arguments) {
  // Arguments are read in order and the first match wins: with "--version -h" the version is
  // printed. A song path before an option does not stop the scan.
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help") return Help();
    if (argument == "--version") return Version();
  }
  return std::nullopt;
}
