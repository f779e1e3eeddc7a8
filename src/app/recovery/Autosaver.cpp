/*
 * Runs the snapshot pipeline for one window. Document notifications feed Plan and arm DueTimer.
 * When it fires, StartCopy copies the song into Mirror in time-limited slices driven by
 * SliceTimer, and FinishCopy queues a write job. The writer thread drains Queue under QueueMutex
 * and turns the mirror into the bytes it writes. MirrorBusy hands the mirror back from the writer
 * to the copier. Drop queues a remove job instead of a write. Write errors cross back to this
 * object's thread through a queued call.
 */
#include "app/recovery/Autosaver.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/dialogs/BuildInfo.h"
#include "app/logic/MainFormLogic.h"
#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/RecoverySlot.h"
#include "engine/NativeFile.h"
#include "model/Song.h"
#include "model/SongFile.h"

TAutosaver::TAutosaver(TMainFormLogic& logic, std::unique_ptr<TRecoverySlot> slot, QObject* parent)
    : QObject(parent), Logic(logic), OwnSlot(std::move(slot)) {
  Clock.start();
  DueTimer.setSingleShot(true);
  SliceTimer.setSingleShot(true);
  connect(&DueTimer, &QTimer::timeout, this, [this] { StartCopy(); });
  connect(&SliceTimer, &QTimer::timeout, this, [this] { CopySlice(); });
  // The thread starts after every member is built, so WriterLoop finds a ready queue and mutex.
  Writer = std::thread([this] { WriterLoop(); });
}

TAutosaver::~TAutosaver() {
  DueTimer.stop();
  SliceTimer.stop();
  {
    std::lock_guard lock(QueueMutex);
    // Quit is set under the mutex so the writer's wait cannot miss it. WriterLoop returns only
    // once the queue is empty, so the join waits for every queued job. The timers are stopped
    // first, so no new job arrives.
    Quit = true;
  }
  QueueChanged.notify_all();
  Writer.join();
}

void TAutosaver::Configure(bool enabled, int delayMs) {
  // The delay is at least 2 × 250 = 500 ms: Configure(true, 100) gives 500.
  Plan.SetDelay(std::max(delayMs, 2 * WriteAllowanceMs));
  if (!enabled) {
    On = false;
    Drop();
    return;
  }
  const bool wasOn = std::exchange(On, true);
  // Switching autosave on with unsaved edits starts the clock as though an edit had just been
  // made.
  if (!wasOn && Logic.Modified()) {
    DocumentChanged();
    return;
  }
  // A new delay counts for the edits already waiting.
  if (!Copying && DueTimer.isActive()) Schedule();
}

void TAutosaver::Adopt(std::unique_ptr<TRecoverySlot> slot, const TSnapshotFile::THeader& header) {
  // Any write or remove already queued for the old slot finishes before that slot's files are
  // removed and the slot is replaced.
  WaitIdle();
  if (OwnSlot) OwnSlot->Remove();
  OwnSlot = std::move(slot);
  FileModifiedMs = header.FileModifiedMs;
  FileSize = header.FileSize;
}

// --- What happens to the document ---------------------------------------------------------

void TAutosaver::DocumentChanged() {
  // After KeepForRecovery, edits no longer change the snapshot.
  if (!On || Keeping) return;
  if (!Logic.Modified()) {
    // Back at the saved state: the file holds the song, a snapshot would only mislead.
    Drop();
    return;
  }
  Plan.Edited(Clock.elapsed());
  // The part copied so far may be older than this edit.
  if (Copying) {
    // The copy starts over, so the finished copy holds a single state of the song.
    Mirror.Begin();
    return;
  }
  Schedule();
}

void TAutosaver::DocumentSaved() {
  RememberFileStamp();
  Drop();
}

void TAutosaver::ChangesDiscarded() {
  Drop();
}

void TAutosaver::DocumentReplaced() {
  RememberFileStamp();
  // A recovered song is modified and its snapshot is adopted; any other song starts clean.
  if (Logic.Modified()) {
    // Pending work of the previous song is cleared, but unlike Drop no remove job is queued, so
    // the slot's file stays.
    Plan.Clear();
    DueTimer.stop();
    SliceTimer.stop();
    Copying = false;
    return;
  }
  Drop();
}

// --- Copying --------------------------------------------------------------------------------

void TAutosaver::Schedule() {
  const std::optional<std::int64_t> due = Plan.Due(WriteAllowanceMs);
  if (!due) return;
  // A due time already passed gives 0, and the copy starts on the next turn of the event loop.
  DueTimer.start(static_cast<int>(std::max<std::int64_t>(0, *due - Clock.elapsed())));
}

void TAutosaver::StartCopy() {
  // Autosave was switched off, there is no slot, or the song is back at its saved state: the due
  // time is forgotten and nothing is copied.
  if (!On || !OwnSlot || !Logic.Modified()) {
    Plan.Clear();
    return;
  }
  Copying = true;
  Mirror.Begin();
  CopySlice();
}

void TAutosaver::CopySlice() {
  if (!Copying) return;
  // The writer still reads the last copy: look again shortly.
  if (MirrorBusy.load(std::memory_order_acquire)) {
    SliceTimer.start(5);
    return;
  }
  if (!Mirror.Step(Logic.Song(), SliceBudget)) {
    // A timer of its own between slices, so whatever waits gets its turn before the next one.
    SliceTimer.start(1);
    return;
  }
  FinishCopy();
}

void TAutosaver::SnapshotNow() {
  if (DueTimer.isActive() || Copying) {
    DueTimer.stop();
    SliceTimer.stop();
    Copying = false;
    WaitIdle();  // the writer lets go of the mirror
    if (On && OwnSlot && Logic.Modified()) {
      Copying = true;
      // The whole song is copied at once because the caller waits for the result anyway.
      Mirror.CopyAll(Logic.Song());
      FinishCopy();
    } else {
      Plan.Clear();
    }
  }
  // This also runs when nothing was pending, so jobs queued earlier are finished before returning.
  WaitIdle();
}

void TAutosaver::KeepForRecovery() {
  if (!On) return;
  SnapshotNow();
  // Keeping is set only after the snapshot is written. From then on Drop and DocumentChanged do
  // nothing, whatever the close does.
  Keeping = true;
}

void TAutosaver::FinishCopy() {
  Copying = false;
  Plan.Clear();
  const TSong& song = Logic.Song();
  TJob job;
  job.Write = true;
  job.Path = OwnSlot->Path();
  job.Header.SongFile = song.FileName;
  job.Header.TakenMs = QDateTime::currentMSecsSinceEpoch();
  job.Header.ProgramVersion = BuildInfo().Version;
  job.Header.SongName = song.Name;
  job.Header.FileModifiedMs = FileModifiedMs;
  job.Header.FileSize = FileSize;
  job.Header.Pattern = Logic.CurrentPattern();
  // MirrorBusy is set before the job is queued, and RunJob clears it as soon as the bytes are
  // made, even when that throws. Until then CopySlice leaves the mirror alone.
  MirrorBusy.store(true, std::memory_order_release);
  Enqueue(std::move(job));
}

void TAutosaver::Drop() {
  if (Keeping) return;
  Plan.Clear();
  DueTimer.stop();
  SliceTimer.stop();
  Copying = false;
  // Without a slot nothing was ever written, so there is nothing to remove.
  if (!OwnSlot) return;
  TJob job;
  job.Path = OwnSlot->Path();
  Enqueue(std::move(job));
}

void TAutosaver::RememberFileStamp() {
  TRecoveryFolder::Stamp(Logic.Song().FileName, FileModifiedMs, FileSize);
}

bool TAutosaver::Pending() const {
  if (Copying || DueTimer.isActive()) return true;
  std::lock_guard lock(QueueMutex);
  // The writer's state is read under the mutex because the writer thread changes it.
  return WriterBusy || !Queue.empty();
}

// --- The writer -----------------------------------------------------------------------------

void TAutosaver::Enqueue(TJob job) {
  {
    std::lock_guard lock(QueueMutex);
    Queue.push_back(std::move(job));
  }
  QueueChanged.notify_all();
}

void TAutosaver::WaitIdle() {
  std::unique_lock lock(QueueMutex);
  // The writer notifies after each job, so this returns once the queue is empty and no job is
  // running.
  QueueChanged.wait(lock, [this] { return Queue.empty() && !WriterBusy; });
}

std::string TAutosaver::LastError() const {
  std::lock_guard lock(QueueMutex);
  return Error;
}

void TAutosaver::WriterLoop() {
  std::unique_lock lock(QueueMutex);
  for (;;) {
    QueueChanged.wait(lock, [this] { return Quit || !Queue.empty(); });
    // The loop leaves only when Quit is set and no job is left.
    if (Queue.empty()) return;  // quitting, and everything is done
    const TJob job = std::move(Queue.front());
    Queue.pop_front();
    WriterBusy = true;
    // The lock is released during the disk work, so Enqueue, Pending and LastError do not wait on
    // a slow write.
    lock.unlock();
    RunJob(job);
    lock.lock();
    WriterBusy = false;
    QueueChanged.notify_all();
  }
}

void TAutosaver::RunJob(const TJob& job) {
  std::string error;
  if (!job.Write) {
    TNativeFile::Remove(job.Path);
    // A remove also deletes the temporary file left by an interrupted atomic write.
    TNativeFile::Remove(TSnapshotFile::TempName(job.Path));
  } else {
    try {
      std::vector<std::uint8_t> song;
      try {
        song = TSongFile::ToBytes(Mirror.Copy());
      } catch (...) {
        MirrorBusy.store(false, std::memory_order_release);
        throw;
      }
      MirrorBusy.store(false, std::memory_order_release);
      TSnapshotFile::WriteAtomically(job.Path, TSnapshotFile::Encode(job.Header, song));
      ++Written;
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }
  std::lock_guard lock(QueueMutex);
  // Remove jobs never touch Error. A write reports only a change: a failure after a success emits
  // the reason, a success after a failure emits "", and a repeated identical reason emits nothing.
  if (!job.Write || Error == error) return;
  Error = error;
  // RunJob runs on the writer thread, so the signal is sent by a queued call on this object's
  // thread.
  QMetaObject::invokeMethod(
      this, [this, text = QString::fromStdString(error)] { emit WriteErrorChanged(text); },
      Qt::QueuedConnection);
}
