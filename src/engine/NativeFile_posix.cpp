/*
 * Implements TNativeFile over POSIX calls, passing each UTF-8 name's bytes straight to the system
 * and returning each call's own result, so errno is whatever that call set. Stamps come from stat
 * or fstat through one helper that turns away anything but a regular file.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/NativeFile.h"

namespace {

// Nanoseconds are seconds times 10^9 plus the nanosecond part: tv_sec 2 with tv_nsec 5 gives
// 2000000005.
std::optional<TNativeFile::TStamp> Stamp(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return TNativeFile::TStamp{
      static_cast<std::int64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace

int TNativeFile::OpenForReading(const std::string& path) {
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO; O_CLOEXEC keeps the descriptor out
  // of child processes.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int TNativeFile::Create(const std::string& path, bool exclusive) {
  // Exactly one of O_EXCL and O_TRUNC is set, so an existing file either fails with EEXIST or is
  // emptied; mode 0666 is narrowed by the process umask.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC),
                0666);
}

int TNativeFile::Sync(int fd) {
  return ::fsync(fd);
}

long long TNativeFile::WriteAt(int fd, const void* data, std::size_t count, std::int64_t offset) {
  return ::pwrite(fd, data, count, static_cast<off_t>(offset));
}

std::optional<TNativeFile::TStamp> TNativeFile::StampOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return Stamp(info);
}

std::optional<TNativeFile::TStamp> TNativeFile::StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Stamp(info);
}

bool TNativeFile::IsFolder(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

int TNativeFile::Remove(const std::string& path) {
  return ::unlink(path.c_str());
}

int TNativeFile::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

int TNativeFile::HardLink(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str());
}

bool TNativeFile::Exists(const std::string& path) {
  struct stat info {};
  // lstat rather than stat, so a link that points nowhere still counts as existing.
  return ::lstat(path.c_str(), &info) == 0;
}

bool TNativeFile::IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool TNativeFile::IsReadOnly(const std::string& path) {
  // access checks with the real user's rights; a missing file fails the first test and so is not
  // read-only.
  return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
}

bool TNativeFile::SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void TNativeFile::SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

long TNativeFile::ProcessId() {
  return static_cast<long>(::getpid());
}

bool TNativeFile::ProcessGone(long pid) {
  // Signal 0 only probes for the process: EPERM means it exists but may not be signalled, which
  // counts as not gone.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::filesystem::path TNativeFile::PathOf(const std::string& name) {
  return std::filesystem::path(name);
}

std::string TNativeFile::NameOf(const std::filesystem::path& path) {
  return path.string();
}

bool TNativeFile::HasDrives() {
  return false;
}
