#pragma once

#include <string>
#include <vector>

class TSong;

// What loading a song for a command came to.
struct TCliSongLoad {
  bool Loaded = false;
  // Why it did not load: "NAME: not a song file" for a file that is no song file at all, else
  // the reader's message (what was wrong, or the system's reason, with the file's name).
  std::string Error;
  // Resolved paths of the samples that could not be loaded, why each did not (same order),
  // and the message the window would have shown for them ("" when all loaded).
  std::vector<std::string> MissingSamples;
  std::vector<std::string> MissingReasons;
  std::string MissingMessage;
};

// Loads a song file for a command of ruxbeat-cli: the samples go into the audio engine, which
// needs no open output for that, and the missing-samples message is captured rather than
// shown, so the command decides where it goes. With `describeOnly` the samples are only
// checked (they exist and their headers decode), for a command that plays nothing.
TCliSongLoad LoadCliSong(TSong& song, const std::string& fileName, bool describeOnly = false);
