#include "model/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A folder that exists (made now if missing) on `device`.
bool FolderOnDevice(const std::string& path, dev_t device) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device;
}

// A trash folder with files/ and info/ on `device`.
bool UsableTrash(const std::string& trash, dev_t device) {
  return FolderOnDevice(trash, device) && FolderOnDevice(trash + "/files", device) &&
         FolderOnDevice(trash + "/info", device);
}

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; only when the data folder exists on `device`.
std::optional<std::string> HomeTrash(dev_t device) {
  std::string data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') {
    data = xdg;
  } else if (home && home[0] == '/') {
    data = std::string(home) + "/.local/share";
  } else {
    return std::nullopt;
  }
  struct stat info {};
  if (::stat(data.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != device)
    return std::nullopt;
  const std::string trash = data + "/Trash";
  if (!UsableTrash(trash, device)) return std::nullopt;
  return trash;
}

// The trash at the top of the disk holding `folder`: TOP/.Trash/UID when an administrator made
// TOP/.Trash (a real folder with the sticky bit), else an existing TOP/.Trash-UID.
std::optional<std::string> TopTrash(const fs::path& folder, dev_t device) {
  fs::path top = folder;
  for (;;) {
    const fs::path parent = top.parent_path();
    struct stat info {};
    if (parent == top || ::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    top = parent;
  }
  const std::string uid = std::to_string(::getuid());
  const std::string shared = (top / ".Trash").string();
  struct stat info {};
  if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) &&
      UsableTrash(shared + "/" + uid, device)) {
    return shared + "/" + uid;
  }
  const std::string own = (top / (".Trash-" + uid)).string();
  if (::lstat(own.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      UsableTrash(own, device)) {
    return own;
  }
  return std::nullopt;
}

// Percent-encoded as the trash's info files want it: every byte but letters, digits and "/-_.~".
std::string Escaped(const std::string& path) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || std::strchr("/-_.~", byte) != nullptr) {
      out += c;
    } else {
      out += '%';
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    }
  }
  return out;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Claims a free name in the trash with its info file, then moves the file in.
bool Put(const std::string& trash, const fs::path& path) {
  const std::string name = path.filename().string();
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string text =
      "[Trash Info]\nPath=" + Escaped(path.string()) + "\nDeletionDate=" + date + "\n";
  for (int n = 1; n < 1000; ++n) {
    const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info = trash + "/info/" + entry + ".trashinfo";
    const std::string file = trash + "/files/" + entry;
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = WriteAll(fd, text);
    ::close(fd);
    if (written) {
      struct stat taken {};
      if (::lstat(file.c_str(), &taken) == 0) {  // a leftover without its info file
        ::unlink(info.c_str());
        continue;
      }
      if (::rename(path.c_str(), file.c_str()) == 0) return true;
    }
    ::unlink(info.c_str());
    return false;
  }
  return false;
}

}  // namespace

bool TTrash::MoveToTrash(const std::string& path) {
  std::error_code error;
  const fs::path full = fs::absolute(path, error).lexically_normal();
  if (error) return false;
  struct stat info {};
  if (::lstat(full.c_str(), &info) != 0) return false;
  if (const auto trash = HomeTrash(info.st_dev)) return Put(*trash, full);
  if (const auto trash = TopTrash(full.parent_path(), info.st_dev)) return Put(*trash, full);
  return false;
}

std::string TTrash::Name() {
  return "trash";
}
