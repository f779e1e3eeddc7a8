/*
 * Converts sample paths between the stored form (backslash separators, relative to the song
 * folder) and full paths on this system, and finds files whose names differ only in letter case.
 * StoredSamplePath splits both absolute paths into normalised parts, drops the leading folders
 * they share and writes one "..\" for each folder level left. ResolveStoredPath reverses this by
 * turning backslashes into slashes and joining the result onto the folder. FindIgnoringCase walks
 * an absolute path from its root one part at a time, falling back to case-insensitive matches from
 * folder listings.
 */
#include "model/SongPaths.h"

#include "engine/NativeFile.h"
#include "model/FolderListings.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both sides are decoded from UTF-8 before comparing, so letters beyond ASCII also compare without
// case.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                      Qt::CaseInsensitive) == 0;
}

// The names of an absolute path after normalising, root left out.
std::vector<std::string> Parts(const fs::path& path) {
  std::vector<std::string> parts;
  // relative_path drops the root, so "/a/./b/" gives {"a", "b"}; the empty part left by a trailing
  // slash is skipped.
  for (const fs::path& part : path.lexically_normal().relative_path()) {
    if (!part.empty()) parts.push_back(TNativeFile::NameOf(part));
  }
  return parts;
}

// Rebuilds the absolute path of the first `count` parts, so the disk can be asked whether two
// folder prefixes are one folder.
fs::path Join(const std::vector<std::string>& parts, std::size_t count) {
  fs::path path = "/";
  for (std::size_t i = 0; i < count; ++i) path /= TNativeFile::PathOf(parts[i]);
  return path;
}

std::string BackslashesToSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string StoredSamplePath(const std::string& fileName, const std::string& folder) {
  std::string stored = fileName;
  if (!folder.empty() && TNativeFile::PathOf(fileName).is_absolute() &&
      TNativeFile::PathOf(folder).is_absolute()) {
    const std::vector<std::string> base = Parts(TNativeFile::PathOf(folder));
    std::vector<std::string> dest = Parts(TNativeFile::PathOf(fileName));
    // The last part is the file name and the others are its folders; an empty part list leaves the
    // name empty.
    const std::string name = dest.empty() ? std::string() : dest.back();
    if (!dest.empty()) dest.pop_back();
    std::size_t common = 0;
    while (common < base.size() && common < dest.size()) {
      const std::string& a = base[common];
      const std::string& b = dest[common];
      if (a != b) {
        // Folders differing only in case are one folder on Windows; here only when the disk
        // says so, else the stored path would lead somewhere else.
        std::error_code error;
        if (!SameIgnoringCase(a, b) ||
            !fs::equivalent(Join(base, common + 1), Join(dest, common + 1), error)) {
          break;
        }
      }
      ++common;
    }
    // Example: folder "/home/u/songs/" and file "/home/u/samples/kick.wav" share {home, u}, so the
    // result is "..\samples\kick.wav".
    stored.clear();
    for (std::size_t i = common; i < base.size(); ++i) stored += "..\\";
    for (std::size_t i = common; i < dest.size(); ++i) stored += dest[i] + "\\";
    stored += name;
  }
  // A path kept whole is also given backslash separators.
  std::replace(stored.begin(), stored.end(), '/', '\\');
  return stored;
}

bool IsForeignAbsolutePath(const std::string& stored) {
  if (TNativeFile::HasDrives()) return false;
  const bool drive =
      stored.size() >= 2 && stored[1] == ':' &&
      ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'));
  const bool network = stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\';
  return drive || network;
}

std::string ResolveStoredPath(const std::string& stored, const std::string& folder) {
  if (stored.empty()) return {};
  if (IsForeignAbsolutePath(stored)) return stored;
  const fs::path path = TNativeFile::PathOf(BackslashesToSlashes(stored));
  // Example: folder "/home/u/songs/" joined with "../samples/kick.wav" normalises to
  // "/home/u/samples/kick.wav".
  const fs::path full = path.is_absolute() ? path : TNativeFile::PathOf(folder) / path;
  return TNativeFile::NameOf(full.lexically_normal());
}

std::string PathFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> FindIgnoringCase(const std::string& path, TFolderListings* listings) {
  std::error_code error;
  // A path that exists is returned with its own spelling, and no folder is listed.
  if (fs::exists(TNativeFile::PathOf(path), error)) return path;
  const fs::path normal = TNativeFile::PathOf(path).lexically_normal();
  if (!normal.is_absolute()) return std::nullopt;
  std::vector<std::string> parts;
  for (const fs::path& part : normal.relative_path()) {
    if (!part.empty()) parts.push_back(TNativeFile::NameOf(part));
  }
  TFolderListings ownListings;
  TFolderListings& folders = listings ? *listings : ownListings;
  // A case-sensitive folder may hold several names that match ("Songs" and "songs"): try them
  // in sorted order, so the same song always finds the same file, and give up after a bounded
  // number of folder lookups.
  int budget = 256;
  // This is a depth-first search that tries the exact spelling first and then each other case
  // match. Each call that gets past the exact try spends one unit of the budget shared by the
  // whole search.
  auto find = [&](auto& self, const fs::path& found, std::size_t next) -> std::optional<fs::path> {
    if (next == parts.size()) return found;
    const fs::path exact = found / TNativeFile::PathOf(parts[next]);
    if (fs::exists(exact, error)) {
      if (auto hit = self(self, exact, next + 1)) return hit;
    }
    if (--budget < 0) return std::nullopt;
    for (const std::string& match : folders.Matches(found, parts[next])) {
      if (match == parts[next]) continue;  // tried above
      if (auto hit = self(self, found / TNativeFile::PathOf(match), next + 1)) return hit;
    }
    return std::nullopt;
  };
  // The search starts at the root, with the first part of the path.
  const std::optional<fs::path> found = find(find, normal.root_path(), 0);
  if (!found) return std::nullopt;
  return TNativeFile::NameOf(*found);
}
