#include "app/recovery/RecoveryFolder.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include "app/recovery/RecoverySlot.h"
#include "engine/NativeFile.h"
#include "model/StreamError.h"

std::string TRecoveryFolder::Default() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return QDir(data).filePath(QStringLiteral("recovery")).toStdString();
}

void TRecoveryFolder::Stamp(const std::string& file, std::int64_t& modifiedMs, std::int64_t& size) {
  // Milliseconds since 1970 on every system, as the snapshot's own time is.
  const QFileInfo info(QString::fromStdString(file));
  if (file.empty() || !info.exists()) {
    modifiedMs = -1;
    size = -1;
    return;
  }
  modifiedMs = info.lastModified().toMSecsSinceEpoch();
  size = static_cast<std::int64_t>(info.size());
}

TRecoveryCandidate::TDifference TRecoveryFolder::Compare(const TSnapshotFile::THeader& header) {
  using TDifference = TRecoveryCandidate::TDifference;
  if (header.SongFile.empty()) return TDifference::NeverSaved;
  std::int64_t modified = -1;
  std::int64_t size = -1;
  Stamp(header.SongFile, modified, size);
  if (size < 0) return TDifference::FileGone;
  if (modified != header.FileModifiedMs || size != header.FileSize) {
    // Written after the snapshot was taken (by a save that ended just before the crash could
    // remove the snapshot, or by another window): the file holds the later work.
    return modified > header.TakenMs ? TDifference::FileNewer : TDifference::FileChanged;
  }
  return TDifference::Newer;
}

std::vector<TRecoveryCandidate> TRecoveryFolder::Scan(const std::string& folder) {
  std::vector<TRecoveryCandidate> found;
  const QDir dir(QString::fromStdString(folder));
  const QStringList names = dir.entryList({QStringLiteral("*") + TRecoverySlot::Suffix},
                                          QDir::Files, QDir::Time | QDir::Reversed);
  for (const QString& name : names) {
    TRecoveryCandidate candidate;
    candidate.Path = dir.filePath(name).toStdString();
    candidate.Lock = std::make_unique<QLockFile>(
        QString::fromStdString(TRecoverySlot::LockName(candidate.Path)));
    // Held by a live process: that window's own. A lock is stale only when its process is gone.
    candidate.Lock->setStaleLockTime(0);
    if (!candidate.Lock->tryLock(0)) continue;
    // The window may have gone between the listing and the lock, and its snapshot with it.
    if (!QFile::exists(QString::fromStdString(candidate.Path))) continue;
    TNativeFile::Remove(TSnapshotFile::TempName(candidate.Path));
    try {
      candidate.Content = TSnapshotFile::Read(candidate.Path);
      candidate.Difference = Compare(candidate.Content->Header);
    } catch (const EStreamError& error) {
      candidate.Error = error.what();
    }
    found.push_back(std::move(candidate));
  }
  // Oldest first by the time written inside, which outlives copying the folder.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const std::int64_t ta = a.Content ? a.Content->Header.TakenMs : 0;
    const std::int64_t tb = b.Content ? b.Content->Header.TakenMs : 0;
    return ta < tb;
  });
  return found;
}
