#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Files opened by their UTF-8 names the same way on every system. The results are descriptors
// of the C runtime (read, write, lseek, close) and libsndfile's sf_open_fd take them. On
// Windows names go through the wide (UTF-16) calls, so a name in any script opens, and files
// are opened in binary mode; elsewhere the name's bytes are used as they are.
class TNativeFile {
 public:
  // Size and last modification of a regular file; nothing for a folder, device or FIFO.
  struct TStamp {
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0;  // since an epoch of the system's choosing
  };

  // For reading; never waits (a FIFO opens without a writer). -1 with errno set on failure.
  static int OpenForReading(const std::string& path);
  // For writing, made with the usual permissions: truncated when it exists, or, when
  // `exclusive`, a failure with EEXIST. -1 with errno set on failure.
  static int Create(const std::string& path, bool exclusive);
  // Flushes what was written to the disk; 0, or -1 with errno set.
  static int Sync(int fd);
  // Writes at `offset` without moving the file's position (a header filled in after the data);
  // the count written, or -1 with errno set, like POSIX pwrite.
  static long long WriteAt(int fd, const void* data, std::size_t count, std::int64_t offset);

  static std::optional<TStamp> StampOf(int fd);
  static std::optional<TStamp> StampOf(const std::string& path);
  // True when `fd` is a folder (only Linux opens folders for reading).
  static bool IsFolder(int fd);

  // 0, or -1 with errno set, like the POSIX calls of these names.
  static int Remove(const std::string& path);
  // Replaces `to` when it exists, in one step.
  static int Rename(const std::string& from, const std::string& to);
  // A second name for the same file; fails with EEXIST when `to` exists.
  static int HardLink(const std::string& from, const std::string& to);

  // The name itself exists (a link that points nowhere too).
  static bool Exists(const std::string& path);
  // The name itself is a regular file (a link to one is not).
  static bool IsRegularFile(const std::string& path);
  // The file exists and may not be written.
  static bool IsReadOnly(const std::string& path);
  // Both names lead to one file.
  static bool SameFile(const std::string& a, const std::string& b);
  // Best effort: renames in `folder` reach the disk.
  static void SyncFolder(const std::string& folder);

  // Whether names here may start with a drive ("C:\...") or a network share ("\\server\..."):
  // on Windows they do; elsewhere such a name, read from a song made on Windows, names nothing.
  static bool HasDrives();

  // A path from a UTF-8 name, and the UTF-8 name of a path: names are UTF-8 throughout the
  // program, while std::filesystem on Windows would read and write them in the ANSI code page.
  // Every name passes through these two on its way to or from a path: never through
  // path(std::string) or path.string(), which work on Linux and garble names on Windows.
  static std::filesystem::path PathOf(const std::string& name);
  static std::string NameOf(const std::filesystem::path& path);

  static long ProcessId();
  // True when no process with this id runs (false when that cannot be told).
  static bool ProcessGone(long pid);
};
