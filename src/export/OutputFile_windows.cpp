// Windows: the same contract as elsewhere, with what Windows offers. The temporary file is open
// without sharing deletion, so while its writer holds it nobody removes it, and a leftover of a
// killed writer is removed once its process is gone. Names are UTF-8, passed on as UTF-16.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/NativeFile.h"
#include "export/OutputFile.h"

namespace {

// Temporary files of this process, where RemoveAllNow finds them without allocating or
// locking: a slot is claimed (1) while its name is written and only then marked ready (2).
constexpr int SlotCount = 8;
constexpr std::size_t PathLimit = 32768;
struct TSlot {
  std::atomic<int> State{0};
  wchar_t Path[PathLimit];
};
TSlot Slots[SlotCount];

std::wstring Wide(const std::string& utf8) {
  return TNativeFile::PathOf(utf8).native();
}

std::string Utf8(const wchar_t* wide) {
  return TNativeFile::NameOf(std::filesystem::path(wide));
}

int Register(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.size() >= PathLimit) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    int expected = 0;
    if (!Slots[i].State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(Slots[i].Path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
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

std::string RandomLetters(std::size_t count) {
  static constexpr char Alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;  // the system's cryptographic source (rand_s)
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters += Alphabet[device() % (sizeof Alphabet - 1)];
  return letters;
}

// The folder part of a UTF-8 name, with either separator.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

long WriterOf(const std::string& rest) {
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// What an opened name is when it is no file on a disk: "a device" for NUL, CON, COM1 and the
// like (in any folder, with any extension, as Windows reads those names), "a pipe" for a named
// pipe; "" otherwise.
std::string SpecialKind(const std::wstring& wide) {
  // No access asked for: only the type of what the name opens is wanted.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const DWORD type = ::GetFileType(handle);
  ::CloseHandle(handle);
  if (type == FILE_TYPE_CHAR) return "a device";
  if (type == FILE_TYPE_PIPE) return "a pipe";
  return {};
}

// Whether the last part of `path` is one of the names Windows keeps for its devices in every
// folder ("NUL", "con.wav", "COM1.mid"...): such a name opens the device, never a file.
bool IsDeviceName(const std::string& path) {
  std::string name = NameOf(path);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "NUL" || name == "CON" || name == "PRN" || name == "AUX") return true;
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
         name[3] >= '1' && name[3] <= '9';
}

}  // namespace

TOutputFile::TTarget TOutputFile::Inspect(const std::string& path) {
  TTarget target;
  const std::wstring wide = Wide(path);
  // Devices may have no attributes at all (NUL under Wine): they are asked what they are first.
  const std::string special = IsDeviceName(path) ? std::string("a device")
                              : wide.empty()     ? std::string()
                                                 : SpecialKind(wide);
  if (!special.empty()) {
    target.Exists = true;
    target.Kind = special;
    return target;
  }
  const DWORD attributes =
      wide.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    target.Path = path;
    return target;
  }
  target.Exists = true;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    target.Kind = "a folder";
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    target.Kind = "a device";
  } else {
    target.Path = path;
    target.Regular = true;
  }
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
  const std::string prefix =
      TemporaryPrefix(target) + std::to_string(TNativeFile::ProcessId()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomLetters(10);
    const int slot = Register(name);
    const int descriptor = TNativeFile::Create(name, true);
    if (descriptor < 0) {
      const int error = errno;
      Unregister(slot);
      if (error == EEXIST) continue;
      LastError = error;
      return -1;
    }
    Temporary = name;
    Slot = slot;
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
  if (TNativeFile::Rename(Temporary, Target) != 0) {
    LastError = errno;
    return false;
  }
  Unregister(Slot);
  Slot = -1;
  Temporary.clear();
  return true;
}

void TOutputFile::Discard() {
  if (Temporary.empty()) return;
  TNativeFile::Remove(Temporary);
  Unregister(Slot);
  Slot = -1;
  Temporary.clear();
}

int TOutputFile::RemoveLeftovers(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = NameOf(TemporaryPrefix(target));
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    const std::string name = Utf8(found.cFileName);
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    const long writer = WriterOf(name.substr(prefix.size()));
    if (writer <= 0 || writer == TNativeFile::ProcessId() || !TNativeFile::ProcessGone(writer))
      continue;
    // A file still open by its writer cannot be deleted.
    if (TNativeFile::Remove(folder + "\\" + name) == 0) ++removed;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return removed;
}

void TOutputFile::RemoveAllNow() {
  for (TSlot& slot : Slots) {
    if (slot.State.load() == 2) ::DeleteFileW(slot.Path);
  }
}
