#include "app/recovery/RecoveryCandidate.h"

#include <QFileInfo>
#include <QLockFile>

TRecoveryCandidate::TRecoveryCandidate() = default;
TRecoveryCandidate::~TRecoveryCandidate() = default;
TRecoveryCandidate::TRecoveryCandidate(TRecoveryCandidate&&) noexcept = default;
TRecoveryCandidate& TRecoveryCandidate::operator=(TRecoveryCandidate&&) noexcept = default;

std::string TRecoveryCandidate::SongName() const {
  if (Content) return Content->Header.SongName;
  return QFileInfo(QString::fromStdString(Path)).fileName().toStdString();
}

std::string TRecoveryCandidate::FileText() const {
  if (!Content) return "";
  return Content->Header.SongFile.empty() ? "never saved" : Content->Header.SongFile;
}

std::string TRecoveryCandidate::DifferenceText() const {
  if (!Content) return "damaged: " + Error;
  switch (Difference) {
    case TDifference::NeverSaved:
      return "not in any file";
    case TDifference::Newer:
      return "newer";
    case TDifference::FileGone:
      return "the file is gone";
    case TDifference::FileChanged:
      return "the file changed since";
    case TDifference::FileNewer:
      return "the file is newer";
  }
  return "";
}
