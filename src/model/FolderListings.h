#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// The names in folders, each folder read once and kept for as long as this object lives (one
// song load), so that thousands of sample paths looked up ignoring case cost one read per
// folder rather than one per path.
class TFolderListings {
 public:
  // The names in `folder` equal to `name` when case is ignored (`name` itself included when it
  // is there), sorted. Empty for a folder that cannot be read.
  const std::vector<std::string>& Matches(const std::filesystem::path& folder,
                                          const std::string& name);
  // Folders read so far.
  std::size_t FolderCount() const { return Folders.size(); }

 private:
  // Case-folded name -> the names in the folder that fold to it.
  using TListing = std::unordered_map<std::string, std::vector<std::string>>;
  std::unordered_map<std::string, TListing> Folders;
};
