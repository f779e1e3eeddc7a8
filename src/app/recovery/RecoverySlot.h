#pragma once

#include <memory>
#include <string>

class QLockFile;

// The place of one window's recovery snapshot: a file in the recovery folder that no other
// window uses, and beside it a lock file held for as long as the window lives. A snapshot
// whose lock is held belongs to a live window and is never offered for recovery; once the
// process is gone the lock is stale and the snapshot is offered at the next start.
class TRecoverySlot {
 public:
  // A new slot with a name of its own in `folder` (created when missing); nullptr when the
  // folder cannot be made or the lock cannot be taken.
  static std::unique_ptr<TRecoverySlot> Create(const std::string& folder);
  // A slot whose lock is already held (a snapshot taken over from a crashed window).
  TRecoverySlot(std::string path, std::unique_ptr<QLockFile> lock);
  // Lets go of the lock; the snapshot stays (it is removed only by Remove).
  ~TRecoverySlot();
  TRecoverySlot(const TRecoverySlot&) = delete;
  TRecoverySlot& operator=(const TRecoverySlot&) = delete;

  // The snapshot file (it may not exist).
  const std::string& Path() const { return SnapshotPath; }
  bool HasSnapshot() const;
  // Removes the snapshot and what an interrupted write left; the slot stays held.
  void Remove() const;

  // The lock file of the snapshot file `path`.
  static std::string LockName(const std::string& path) { return path + ".lock"; }
  // The ending of snapshot files.
  static constexpr const char* Suffix = ".rxsnap";

 private:
  std::string SnapshotPath;
  std::unique_ptr<QLockFile> Lock;
};
