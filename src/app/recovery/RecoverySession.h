#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/recovery/RecoveryCandidate.h"

#include "app/recovery/RecoverySlot.h"

// The snapshots offered at start-up and what the user makes of each: recover it into the
// window, save it as a song file, discard it, or keep it for a later start. Plain logic; the
// recovery dialog shows it. A snapshot the session still holds when it ends is kept for later.
class TRecoverySession {
 public:
  explicit TRecoverySession(std::vector<TRecoveryCandidate> candidates);
  ~TRecoverySession();
  TRecoverySession(const TRecoverySession&) = delete;
  TRecoverySession& operator=(const TRecoverySession&) = delete;

  int Count() const { return static_cast<int>(Candidates.size()); }
  const TRecoveryCandidate& At(int index) const {
    return Candidates.at(static_cast<std::size_t>(index));
  }
  // It can be recovered or saved (a damaged snapshot can only be discarded or kept).
  bool Readable(int index) const { return At(index).Content.has_value(); }

  // The song of a snapshot and the snapshot's place, to be opened in the window, which then
  // keeps the snapshot as its own until the song is saved or its changes are discarded.
  struct TRecovered {
    TSnapshotFile::TContent Content;
    std::unique_ptr<TRecoverySlot> Slot;
  };
  // Takes the snapshot out of the session; nothing when it cannot be read.
  std::optional<TRecovered> Recover(int index);
  // Saves the snapshot's song as the song file `fileName` (with backups of a file already there,
  // as any save), then removes the snapshot. On failure the snapshot stays and `error` says why.
  bool SaveAs(int index, const std::string& fileName, int numBackups, std::string& error);
  // Removes the snapshot for good.
  void Discard(int index);
  // Keeps the snapshot for the next start and lets go of it.
  void Later(int index);

 private:
  std::vector<TRecoveryCandidate> Candidates;
};
