/*
 * Caches each folder's entries, grouped by their Qt case-folded name, so a case-insensitive lookup
 * reads each folder only once. A lookup that finds no group returns a shared empty list.
 */
#include "model/FolderListings.h"

#include <QString>
#include <algorithm>
#include <system_error>

#include "engine/NativeFile.h"

namespace fs = std::filesystem;

namespace {

std::string Folded(const std::string& name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
      .toCaseFolded()
      .toStdString();
}

}  // namespace

const std::vector<std::string>& TFolderListings::Matches(const fs::path& folder,
                                                         const std::string& name) {
  auto listing = Folders.find(TNativeFile::NameOf(folder));
  if (listing == Folders.end()) {
    TListing names;
    std::error_code error;
    // A read error ends the listing without an exception; the names gathered so far are kept and
    // cached, so the folder is never retried.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string entry = TNativeFile::NameOf(it->path().filename());
      names[Folded(entry)].push_back(entry);
    }
    for (auto& [folded, entries] : names) std::sort(entries.begin(), entries.end());
    listing = Folders.emplace(TNativeFile::NameOf(folder), std::move(names)).first;
  }
  // Static, so the returned reference stays valid; the found vectors stay valid while the object
  // lives and its folder is not replaced.
  static const std::vector<std::string> None;
  const auto found = listing->second.find(Folded(name));
  return found == listing->second.end() ? None : found->second;
}
