#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/recovery/SnapshotFile.h"

class QLockFile;

// A snapshot left by a window whose process is gone, held (its lock taken) while the user
// decides what becomes of it.
struct TRecoveryCandidate {
  // How the snapshot stands to the song file on the disk.
  enum class TDifference {
    NeverSaved,   // the song has no file
    Newer,        // the file is as the window last knew it: the snapshot holds newer work
    FileGone,     // the file is no longer there
    FileChanged,  // the file was written since (by another window or program)
    FileNewer,    // the file was written after the snapshot was taken: it holds later work
  };

  TRecoveryCandidate();
  ~TRecoveryCandidate();
  TRecoveryCandidate(TRecoveryCandidate&&) noexcept;
  TRecoveryCandidate& operator=(TRecoveryCandidate&&) noexcept;

  std::string Path;
  std::unique_ptr<QLockFile> Lock;
  // The snapshot, or nothing when it cannot be read (Error says why).
  std::optional<TSnapshotFile::TContent> Content;
  std::string Error;
  TDifference Difference = TDifference::NeverSaved;

  // What the recovery dialog shows of it.
  std::string SongName() const;
  std::string FileText() const;  // the song's file, or "never saved"
  // "newer", "the file is gone", "the file changed since", "the file is newer".
  std::string DifferenceText() const;
};
