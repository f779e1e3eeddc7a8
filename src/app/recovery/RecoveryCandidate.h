#pragma once

#include <cstdint>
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
  // The snapshot, or nothing when it cannot be read (Error says why, in words for the user).
  std::optional<TSnapshotFile::TContent> Content;
  std::string Error;
  TDifference Difference = TDifference::NeverSaved;
  // When the snapshot file was last written (ms since the epoch); a damaged one has no time of
  // its own.
  std::int64_t WrittenMs = 0;

  // What the recovery dialog shows of it, in words for the user.
  std::string SongName() const;  // "Unreadable song" when damaged
  std::string FileText() const;  // the song's file, "never saved", or "unknown"
  // Short, for the list: "newer than the saved file", "not in any file", "the file is gone",
  // "the file changed since", "the file is newer", "damaged".
  std::string DifferenceText() const;
  // The whole of it in sentences, with what can be done.
  std::string Explanation() const;
  // When the snapshot was taken (ms since the epoch).
  std::int64_t TakenMs() const { return Content ? Content->Header.TakenMs : WrittenMs; }
};
