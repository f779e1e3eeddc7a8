#include "app/recovery/RecoveryFolder.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include "app/recovery/RecoverySlot.h"
#include "app/recovery/StaleLock.h"
#include "engine/NativeFile.h"
#include "model/SongFile.h"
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

namespace {

// A lock file with no snapshot beside it younger than this may be one a window is making just
// now, before it holds it; older ones were left by windows that ended before their first
// snapshot.
constexpr std::int64_t LoneLockAgeMs = 10000;

// The lock of the snapshot `path`, taken: it was free, or its process is gone, or no live
// process holds it whatever it contains (a lock cut short names no process, so by its content
// alone it would never be stale and its snapshot would stay hidden for good). Nothing when a
// live window holds it.
std::unique_ptr<QLockFile> TakeLock(const std::string& path) {
  const std::string lockName = TRecoverySlot::LockName(path);
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(lockName));
  // A lock is never stale by its age, only when no process holds it.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) return lock;
  if (lock->error() == QLockFile::LockFailedError && TStaleLock::Remove(lockName) &&
      lock->tryLock(0)) {
    return lock;
  }
  return nullptr;
}

// Removes the locks (and cut-short first writes) of windows that ended before their first
// snapshot; a lock a live window holds stays.
void RemoveLoneLocks(const QDir& dir) {
  const QString lockEnding = QString::fromStdString(TRecoverySlot::LockName(""));
  const QStringList locks = dir.entryList(
      {QStringLiteral("*") + TRecoverySlot::Suffix + lockEnding}, QDir::Files | QDir::Hidden);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const QString& name : locks) {
    const QString lockPath = dir.filePath(name);
    const std::string snapshot = lockPath.chopped(lockEnding.size()).toStdString();
    if (QFile::exists(QString::fromStdString(snapshot))) continue;
    const std::int64_t age = QFileInfo(lockPath).lastModified().toUTC().msecsTo(now);
    if (age < LoneLockAgeMs) continue;
    if (TStaleLock::Remove(lockPath.toStdString()))
      TNativeFile::Remove(TSnapshotFile::TempName(snapshot));
  }
}

}  // namespace

std::vector<TRecoveryCandidate> TRecoveryFolder::Scan(const std::string& folder) {
  std::vector<TRecoveryCandidate> found;
  const QDir dir(QString::fromStdString(folder));
  const QStringList names = dir.entryList({QStringLiteral("*") + TRecoverySlot::Suffix},
                                          QDir::Files, QDir::Time | QDir::Reversed);
  for (const QString& name : names) {
    TRecoveryCandidate candidate;
    candidate.Path = dir.filePath(name).toStdString();
    // Held by a live process: that window's own.
    candidate.Lock = TakeLock(candidate.Path);
    if (!candidate.Lock) continue;
    // The window may have gone between the listing and the lock, and its snapshot with it.
    const QFileInfo info(QString::fromStdString(candidate.Path));
    if (!info.exists()) continue;
    candidate.WrittenMs = info.lastModified().toMSecsSinceEpoch();
    TNativeFile::Remove(TSnapshotFile::TempName(candidate.Path));
    try {
      // The reason alone, without the snapshot's name: the user sees it.
      candidate.Content = TSnapshotFile::Decode(TSongFile::ReadFile(candidate.Path));
      candidate.Difference = Compare(candidate.Content->Header);
    } catch (const EStreamError& error) {
      candidate.Error = error.what();
    }
    found.push_back(std::move(candidate));
  }
  RemoveLoneLocks(dir);
  // Oldest first by the time written inside, which outlives copying the folder.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const std::int64_t ta = a.Content ? a.Content->Header.TakenMs : 0;
    const std::int64_t tb = b.Content ? b.Content->Header.TakenMs : 0;
    return ta < tb;
  });
  return found;
}
