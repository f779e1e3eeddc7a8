/*
 * Turns a recovery candidate into the words the recovery dialog shows. Each method checks Content
 * first, so a damaged snapshot gets its fixed wording whatever Difference holds; only then does it
 * switch on Difference.
 */
#include "app/recovery/RecoveryCandidate.h"

#include <QFileInfo>
#include <QLockFile>

// These are defined out of line because the header only declares QLockFile, and destroying or
// move-assigning the unique_ptr<QLockFile> Lock needs the complete type.
TRecoveryCandidate::TRecoveryCandidate() = default;
TRecoveryCandidate::~TRecoveryCandidate() = default;
TRecoveryCandidate::TRecoveryCandidate(TRecoveryCandidate&&) noexcept = default;
TRecoveryCandidate& TRecoveryCandidate::operator=(TRecoveryCandidate&&) noexcept = default;

std::string TRecoveryCandidate::SongName() const {
  // The snapshot's own name means nothing to the user; what is known is that it cannot be read.
  if (!Content) return "Unreadable song";
  return Content->Header.SongName;
}

std::string TRecoveryCandidate::FileText() const {
  if (!Content) return "unknown";
  // An empty SongFile in the header means the song never had a file.
  return Content->Header.SongFile.empty() ? "never saved" : Content->Header.SongFile;
}

std::string TRecoveryCandidate::DifferenceText() const {
  if (!Content) return "damaged";
  switch (Difference) {
    case TDifference::NeverSaved:
      return "not in any file";
    case TDifference::Newer:
      return "newer than the saved file";
    case TDifference::FileGone:
      return "the file is gone";
    case TDifference::FileChanged:
      return "the file changed since";
    case TDifference::FileNewer:
      return "the file is newer";
  }
  // This is reached only for a value outside TDifference.
  return "";
}

std::string TRecoveryCandidate::Explanation() const {
  // Error holds the reason the reader gave, so the user learns why the snapshot cannot be read.
  if (!Content) {
    return "This snapshot cannot be read (" + Error +
           "), so its song cannot be recovered. Discard it, or keep it for later.";
  }
  const std::string& file = Content->Header.SongFile;
  switch (Difference) {
    case TDifference::NeverSaved:
      return "This song was never saved: the snapshot is all there is of it.";
    case TDifference::Newer:
      // Newer means the file's stamp still matches the one recorded in the header.
      return "The snapshot holds changes newer than the saved file " + file + ".";
    case TDifference::FileGone:
      return "The song's file " + file + " is no longer there: the snapshot is all there is.";
    case TDifference::FileChanged:
      return "The song's file " + file +
             " was changed since the snapshot's window opened or saved it (by another window "
             "or program). Recovering opens the snapshot's version; saving it replaces the "
             "file's.";
    case TDifference::FileNewer:
      return "The song's file " + file +
             " was written after the snapshot was taken, so it may hold later work than the "
             "snapshot.";
  }
  return "";
}
