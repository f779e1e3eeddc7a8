/*
 * Implements TNativeFile on Windows by converting each UTF-8 name to UTF-16 with Wide and calling
 * the wide C runtime and Win32 functions. A name that fails to convert becomes an empty wide
 * string, which each caller turns into ENOENT before touching the system. C runtime calls set
 * errno themselves; Win32 calls report through GetLastError, which SetErrno maps onto errno values
 * so callers can use strerror as on POSIX. Descriptors are opened in binary mode and are not
 * inherited by child processes.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "engine/NativeFile.h"

namespace {

// Two passes: the first asks for the length in UTF-16 units, the second fills the string.
// MB_ERR_INVALID_CHARS makes a byte sequence that is not UTF-8 fail, giving size 0 and so an empty
// result.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), size);
  return wide;
}

std::int64_t Combine(DWORD high, DWORD low) {
  // Joins two 32-bit halves into one value: high 1 with low 5 gives 4294967301.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// A file name that is not valid UTF-8 names no file.
int OpenWide(const std::string& path, int flags, int mode) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  // _O_BINARY stops newline translation; _O_NOINHERIT keeps the descriptor out of child processes.
  return ::_wopen(wide.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
}

}  // namespace

int TNativeFile::OpenForReading(const std::string& path) {
  return OpenWide(path, _O_RDONLY, 0);
}

int TNativeFile::Create(const std::string& path, bool exclusive) {
  return OpenWide(path, _O_WRONLY | _O_CREAT | (exclusive ? _O_EXCL : _O_TRUNC),
                  _S_IREAD | _S_IWRITE);
}

int TNativeFile::Sync(int fd) {
  return ::_commit(fd);
}

long long TNativeFile::WriteAt(int fd, const void* data, std::size_t count, std::int64_t offset) {
  // The C runtime has no positioned write: seek there and back (one writer per file).
  const long long position = ::_lseeki64(fd, 0, SEEK_CUR);
  if (position < 0 || ::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  // _write takes an unsigned count, so at most 1 GiB goes per call; as with pwrite, the caller
  // gets the short count back and writes the rest itself.
  const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30));
  const int written = ::_write(fd, data, chunk);
  // errno is saved before the seek back, which could overwrite it, so a failed write reports its
  // own cause.
  const int error = errno;
  if (::_lseeki64(fd, position, SEEK_SET) < 0) return -1;
  errno = error;
  return written;
}

std::optional<TNativeFile::TStamp> TNativeFile::StampOf(int fd) {
  // _get_osfhandle gives the Win32 handle behind the descriptor; it belongs to the descriptor and
  // is not closed here.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
    return std::nullopt;
  // Pipes, consoles and folders get no stamp, in line with the POSIX regular-file check.
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  // FILETIME counts 100-nanosecond units, so multiplying by 100 gives nanoseconds.
  return TStamp{
      Combine(info.nFileSizeHigh, info.nFileSizeLow),
      Combine(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100};
}

std::optional<TNativeFile::TStamp> TNativeFile::StampOf(const std::string& path) {
  const std::wstring wide = Wide(path);
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (wide.empty() || !::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info))
    return std::nullopt;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return std::nullopt;
  return TStamp{
      Combine(info.nFileSizeHigh, info.nFileSizeLow),
      Combine(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100};
}

namespace {

// errno for the Win32 error of the last call, for messages made with strerror.
int SetErrno() {
  // Only the codes listed get a specific errno; every other failure reads as EACCES.
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      errno = ENOENT;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_NOT_SAME_DEVICE:
      errno = EXDEV;
      break;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      errno = EPERM;
      break;
    default:
      errno = EACCES;
  }
  return -1;
}

DWORD Attributes(const std::string& path) {
  const std::wstring wide = Wide(path);
  return wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
}

}  // namespace

bool TNativeFile::IsFolder(int) {
  return false;  // _wopen refuses folders
}

int TNativeFile::Remove(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  // DeleteFileW leaves the last error set on failure, and SetErrno turns it into errno and returns
  // -1.
  return ::DeleteFileW(wide.c_str()) ? 0 : SetErrno();
}

int TNativeFile::Rename(const std::string& from, const std::string& to) {
  const std::wstring source = Wide(from);
  const std::wstring target = Wide(to);
  if (source.empty() || target.empty()) {
    errno = ENOENT;
    return -1;
  }
  // MOVEFILE_REPLACE_EXISTING gives POSIX rename's replacing of the target; MOVEFILE_WRITE_THROUGH
  // returns only after the move has been flushed to disk.
  return ::MoveFileExW(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : SetErrno();
}

int TNativeFile::HardLink(const std::string& from, const std::string& to) {
  const std::wstring source = Wide(from);
  const std::wstring target = Wide(to);
  if (source.empty() || target.empty()) {
    errno = ENOENT;
    return -1;
  }
  // CreateHardLinkW takes the new name first, the reverse of link's argument order.
  return ::CreateHardLinkW(target.c_str(), source.c_str(), nullptr) ? 0 : SetErrno();
}

bool TNativeFile::Exists(const std::string& path) {
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool TNativeFile::IsRegularFile(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool TNativeFile::IsReadOnly(const std::string& path) {
  const DWORD attributes = Attributes(path);
  // Only the read-only attribute is consulted, not the file's access lists.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool TNativeFile::SameFile(const std::string& a, const std::string& b) {
  // Opens with no access rights and full sharing so a file held open elsewhere still answers;
  // FILE_FLAG_BACKUP_SEMANTICS lets folders open too.
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    const std::wstring wide = Wide(path);
    if (wide.empty()) return false;
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  // Volume serial number plus the 64-bit file index identify a file the way st_dev and st_ino do
  // on POSIX.
  return identity(a, first) && identity(b, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

void TNativeFile::SyncFolder(const std::string&) {
  // Windows journals renames with the folder itself (MOVEFILE_WRITE_THROUGH above) and cannot
  // flush a folder without administrator rights.
}

long TNativeFile::ProcessId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool TNativeFile::ProcessGone(long pid) {
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // OpenProcess fails with ERROR_INVALID_PARAMETER when no process has the id; other failures,
  // such as denied access, count as not gone.
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // A process that has exited can still be opened while a handle to it is held; its exit code then
  // differs from STILL_ACTIVE.
  const bool gone = ::GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  ::CloseHandle(process);
  return gone;
}

// Both by the system's own conversions, which never throw: std::filesystem's UTF-8 ones would
// throw on bytes that are not UTF-8 (a name typed on another system) or on half a UTF-16 pair
// (which Windows allows in names). Such a unit becomes U+FFFD, naming no file.
std::filesystem::path TNativeFile::PathOf(const std::string& name) {
  if (name.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  // Without MB_ERR_INVALID_CHARS the conversion substitutes rather than fails; a size of 0 still
  // yields an empty path instead of a throw.
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                          size);
  return std::filesystem::path(std::move(wide));
}

std::string TNativeFile::NameOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), name.data(), size,
                          nullptr, nullptr);
  return name;
}

bool TNativeFile::HasDrives() {
  return true;
}
