#pragma once

#include <string>
#include <vector>

#include "app/recovery/RecoveryCandidate.h"

// The folder of recovery snapshots in the user's data folder, and the search for the snapshots
// of windows that are gone.
class TRecoveryFolder {
 public:
  // "<the user's data folder>/recovery" (QStandardPaths::AppDataLocation).
  static std::string Default();

  // Every snapshot in `folder` whose window is gone (no live process holds its lock, whatever
  // the lock file holds, or it is missing), oldest first, each with its lock now held by the
  // caller. Snapshots of live windows are left alone. What an interrupted write of a held
  // snapshot left behind is removed, and so are the locks no live process holds of windows
  // that ended before their first snapshot.
  static std::vector<TRecoveryCandidate> Scan(const std::string& folder);

  // How the snapshot with `header` stands to the song file on the disk now.
  static TRecoveryCandidate::TDifference Compare(const TSnapshotFile::THeader& header);
  // The modification time (ms since the epoch) and size of `file`; -1 each when it is missing.
  static void Stamp(const std::string& file, std::int64_t& modifiedMs, std::int64_t& size);
};
