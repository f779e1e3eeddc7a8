#pragma once

#include <optional>
#include <string>
#include <vector>

// The window program's own command line: an optional song to open, and the two options that
// answer without opening a window (so they work without a display, for example over ssh).
class TWindowCommandLine {
 public:
  // "Usage: ruxbeat [options] [SONG.rx]", what the program is, its options and its argument,
  // laid out as ruxbeat-cli lays out its help.
  static std::string Help();
  // "ruxbeat VERSION".
  static std::string Version();
  // For the arguments after the program's name: the text to print before exiting with status
  // 0 when one of them is -h, --help or --version; none when the window is to open.
  static std::optional<std::string> Answer(const std::vector<std::string>& arguments);
};
