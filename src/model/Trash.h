#pragma once

#include <string>

// The desktop trash. On Windows the Recycle Bin, through the shell. Elsewhere the
// freedesktop.org layout (a Trash folder with files/ and info/): a file goes only into a trash
// on its own disk, so it is moved, never copied: the user's home trash when it lives there, else
// a trash that already exists at the top of that disk. No folder is ever made beside the file
// itself.
class TTrash {
 public:
  // Moves `path` into the trash; false, with the file left where it was, when its disk has no
  // usable trash or the move fails.
  static bool MoveToTrash(const std::string& path);
  // What the user knows it as: "Recycle Bin", "trash".
  static std::string Name();
};
