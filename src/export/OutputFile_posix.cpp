#include "export/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// Temporary files of this process, where a signal handler can find them without allocating or
// locking: a slot is claimed (1) while its name is written and only then marked ready (2).
constexpr int SlotCount = 8;
struct TSlot {
  std::atomic<int> State{0};
  char Path[PATH_MAX];
};
TSlot Slots[SlotCount];
static_assert(std::atomic<int>::is_always_lock_free);

int Register(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    int expected = 0;
    if (!Slots[i].State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(Slots[i].Path, path.c_str(), path.size() + 1);
    Slots[i].State.store(2);
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot < 0) return;
  Slots[slot].State.store(1);
  Slots[slot].State.store(0);
}

// Letters nobody can guess: from the kernel's random source.
std::string RandomLetters(std::size_t count) {
  static constexpr char Alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[32];
  if (count > sizeof bytes) count = sizeof bytes;
  if (::getrandom(bytes, count, 0) != static_cast<ssize_t>(count)) {
    std::random_device device;
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(device());
  }
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters += Alphabet[bytes[i] % (sizeof Alphabet - 1)];
  return letters;
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// The process id in a temporary name after its prefix ("1234-AbCd..."), or 0.
pid_t WriterOf(const std::string& rest) {
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

}  // namespace

TOutputFile::TTarget TOutputFile::Inspect(const std::string& path) {
  TTarget target;
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    target.Path = path;
    return target;
  }
  target.Exists = true;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    target.Kind = "a link to nothing";
    return target;
  }
  if (S_ISREG(info.st_mode)) {
    target.Path = path;
    if (S_ISLNK(link.st_mode)) {
      std::error_code error;
      const fs::path resolved = fs::canonical(path, error);
      if (error) {
        target.Kind = "a link that cannot be followed";
        return target;
      }
      target.Path = resolved.string();
    }
    target.Regular = true;
    return target;
  }
  target.Kind = S_ISDIR(info.st_mode)                            ? "a folder"
                : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                 : "not a regular file";
  return target;
}

TOutputFile::~TOutputFile() {
  Discard();
}

std::string TOutputFile::TemporaryPrefix(const std::string& target) {
  return target + ".part-";
}

int TOutputFile::Create(const std::string& target) {
  Discard();
  Target = target;
  LastError = 0;
  RemoveLeftovers(target);
  struct stat existing {};
  const bool keepMode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  const std::string prefix = TemporaryPrefix(target) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomLetters(10);
    // Known to RemoveAllNow before it exists: a signal may come the moment it does.
    const int slot = Register(name);
    // The mode is the umask's, as for any new file.
    const int descriptor =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      const int error = errno;
      Unregister(slot);
      if (error == EEXIST) continue;
      LastError = error;
      return -1;
    }
    Temporary = name;
    Slot = slot;
    // Held while the file is open: the next writer of the target leaves it alone.
    ::flock(descriptor, LOCK_EX | LOCK_NB);
    if (keepMode) ::fchmod(descriptor, existing.st_mode & 07777);
    return descriptor;
  }
  LastError = EEXIST;
  return -1;
}

bool TOutputFile::Commit() {
  if (Temporary.empty()) {
    LastError = ENOENT;
    return false;
  }
  if (::rename(Temporary.c_str(), Target.c_str()) != 0) {
    LastError = errno;
    return false;
  }
  Unregister(Slot);
  Slot = -1;
  Temporary.clear();
  // The rename itself reaches the disk too.
  const int folder = ::open(FolderOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void TOutputFile::Discard() {
  if (Temporary.empty()) return;
  ::unlink(Temporary.c_str());
  Unregister(Slot);
  Slot = -1;
  Temporary.clear();
}

int TOutputFile::RemoveLeftovers(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = fs::path(TemporaryPrefix(target)).filename().string();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const pid_t writer = WriterOf(name.substr(prefix.size()));
    // A writer still running (or another process by now holding its id) keeps its file.
    if (writer <= 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
      continue;
    // A writer of another process namespace, whose id means nothing here, still holds its lock.
    const int file =
        ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) continue;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
      ++removed;
    ::close(file);
  }
  ::closedir(dir);
  return removed;
}

void TOutputFile::RemoveAllNow() {
  for (TSlot& slot : Slots) {
    if (slot.State.load() == 2) ::unlink(slot.Path);
  }
}
