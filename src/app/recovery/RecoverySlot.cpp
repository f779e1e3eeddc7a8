/*
 * Creates and holds the place of one window's snapshot. Create picks a name whose file does not
 * exist and whose lock it can take, and the slot keeps that lock until it is destroyed.
 * HasSnapshot and Remove act only on the snapshot and its temporary file, never on the lock.
 */
#include "app/recovery/RecoverySlot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>

#include "app/recovery/SnapshotFile.h"
#include "engine/NativeFile.h"

std::unique_ptr<TRecoverySlot> TRecoverySlot::Create(const std::string& folder) {
  const QString dir = QString::fromStdString(folder);
  if (!QDir().mkpath(dir)) return nullptr;
  // Up to ten names are tried, and after ten failures the result is nullptr. A name moves on when
  // its file exists or its lock cannot be taken at once. An example name is
  // window-1234-<ms>-000000ff.rxsnap, with the random number as eight hex digits padded with
  // zeros.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Process, time and chance: two windows, even of one process, never meet on a name.
    const QString name = QStringLiteral("window-%1-%2-%3%4")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'))
                             .arg(QLatin1String(Suffix));
    const QString path = QDir(dir).filePath(name);
    if (QFile::exists(path)) continue;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(LockName(path.toStdString())));
    // A live window's lock never goes stale by age, only when its process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) continue;
    return std::make_unique<TRecoverySlot>(path.toStdString(), std::move(lock));
  }
  return nullptr;
}

TRecoverySlot::TRecoverySlot(std::string path, std::unique_ptr<QLockFile> lock)
    : SnapshotPath(std::move(path)), Lock(std::move(lock)) {}

TRecoverySlot::~TRecoverySlot() = default;

bool TRecoverySlot::HasSnapshot() const {
  return QFile::exists(QString::fromStdString(SnapshotPath));
}

void TRecoverySlot::Remove() const {
  TNativeFile::Remove(SnapshotPath);
  TNativeFile::Remove(TSnapshotFile::TempName(SnapshotPath));
}
