#pragma once

#include <string>

// A file written in full under a temporary name in its target's folder, then put in place by
// one rename: nobody sees half a file, and a failure never costs the file being replaced.
//
// The temporary name is the target's name, ".part-", the writing process's id, "-" and random
// letters; it is created exclusively and never through a link, so nothing placed there before
// (a symlink to another file, say) is written through. A process that was killed leaves its
// temporary file behind: the next file written for the same target removes it, once no
// process holds it any more.
class TOutputFile {
 public:
  // What a name holds now.
  struct TTarget {
    bool Exists = false;
    // A regular file, or a symlink to one: it may be replaced.
    bool Regular = false;
    // The file that is replaced: the name itself, or for a symlink the file it leads to (the
    // link stays, and its file gets the new content).
    std::string Path;
    // For anything else: what it is ("a folder", "a device", "a FIFO"...).
    std::string Kind;
  };
  static TTarget Inspect(const std::string& path);

  TOutputFile() = default;
  ~TOutputFile();  // discards the temporary file unless committed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Removes the leftovers of killed writers of `target`, then creates the temporary file with
  // the mode a new file gets (or `target`'s own mode when it exists). Returns its descriptor,
  // open for writing and owned by the caller, or -1 with Error() set.
  int Create(const std::string& target);
  // Moves the complete temporary file (already closed by the caller) onto the target.
  bool Commit();
  // Removes the temporary file.
  void Discard();

  const std::string& TemporaryPath() const { return Temporary; }
  // The errno of the step that failed.
  int Error() const { return LastError; }

  // The prefix of the temporary names of `target`.
  static std::string TemporaryPrefix(const std::string& target);
  // Removes the temporary files of `target` whose writer is gone. Returns how many.
  static int RemoveLeftovers(const std::string& target);

  // Removes every temporary file of this process now. Only async-signal-safe calls: meant for a
  // handler of the signals that end the process.
  static void RemoveAllNow();

 private:
  std::string Target;
  std::string Temporary;
  int Slot = -1;  // where RemoveAllNow finds the temporary name
  int LastError = 0;
};
