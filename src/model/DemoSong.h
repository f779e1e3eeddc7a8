#pragma once

#include <optional>
#include <string>

// Where the demo song is, found relative to the program's own folder so that one tree works
// wherever it was copied or installed: in the data folder beside the program's folder
// (bin/../share/ruxbeat/demo), or, for a program run from its build folder, among the demo
// assets built there. Never a path of the machine the program was built on.
class TDemoSong {
 public:
  // The demo song's file for a program in `programDir`, if it is there.
  static std::optional<std::string> Find(const std::string& programDir);
  // The same for this program.
  static std::optional<std::string> Find();
};
