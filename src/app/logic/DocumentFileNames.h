#pragma once

#include <string>

// File names made from what the user typed or chose. Paths use "/" between folders.

// The song's name as a file name to suggest: every character a file name cannot hold on any of
// the systems songs travel between (\ / : * ? " < > | and control characters) becomes "_";
// leading and trailing spaces and trailing dots go. Empty when nothing usable is left.
std::string FileNameFromSongName(const std::string& name);

// `path` with the extension of its file part replaced by `extension` (which starts with "."),
// or `extension` appended when the file part has none. A dot in a folder name or at the start
// of the file name does not start an extension: "my.dir/beat" gives "my.dir/beat.rx".
std::string ChangeFileExtension(const std::string& path, const std::string& extension);

// The part of `path` after its last separator ("/"; on Windows a backslash as well).
std::string FileNamePart(const std::string& path);
