#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/logic/DocumentObserver.h"
#include "app/recovery/SnapshotFile.h"
#include "app/recovery/SnapshotSchedule.h"
#include "app/recovery/SongMirror.h"

class TMainFormLogic;
#include "app/recovery/RecoverySlot.h"

// Keeps a recovery snapshot of the window's song while it has unsaved changes, so that a crash,
// a kill or a power cut loses at most the last moments of work.
//
// The first edit after a snapshot starts the clock: `delay` later (less a little for the write)
// the song is copied on the user-interface thread in slices of about SliceBudget (an edit
// between slices starts the copy over, so the copy is always one state of the song) and a
// writer thread turns the copy into the song file's bytes and writes the snapshot atomically.
// The snapshot goes when it is no longer needed: after a save, after "No" to the save
// question, when undo brings the song back to its saved state, when autosave is switched off.
// It never touches the undo stack, the modified mark or the song's own file.
class TAutosaver : public QObject, public TDocumentObserver {
  Q_OBJECT
 public:
  static constexpr int DefaultDelayMs = 2000;
  // Kept of the delay for copying and writing, so that an edit is on the disk within it.
  static constexpr int WriteAllowanceMs = 250;
  static constexpr std::chrono::microseconds SliceBudget{1000};

  // `slot` may be null: then nothing is ever written (the recovery folder could not be made).
  TAutosaver(TMainFormLogic& logic, std::unique_ptr<TRecoverySlot> slot, QObject* parent = nullptr);
  // Finishes what the writer has queued, then lets go of the slot.
  ~TAutosaver() override;

  void Configure(bool enabled, int delayMs);
  bool Enabled() const { return On; }
  int DelayMs() const { return static_cast<int>(Plan.Delay()); }

  // Makes a snapshot taken over from a crashed window this window's own: the song it holds
  // was just recovered into the window. This window's unused slot is let go.
  void Adopt(std::unique_ptr<TRecoverySlot> slot, const TSnapshotFile::THeader& header);
  const TRecoverySlot* Slot() const { return OwnSlot.get(); }

  // Blocks until the writer has done everything queued (tests, the soak, shutdown).
  void WaitIdle();
  // Takes the snapshot of the pending edits at once, in one piece, and waits until it is
  // written; does nothing more when no edit is pending (tests, the soak).
  void SnapshotNow();
  // The program is being ended from outside (a signal, a logout) without asking the user:
  // brings the snapshot up to date and keeps it from then on, whatever the close answers, so
  // the unsaved work is offered at the next start.
  void KeepForRecovery();
  // Snapshots written so far, and the last write error ("" when none).
  int SnapshotsWritten() const { return Written.load(); }
  std::string LastError() const;
  // A copy is being taken or waits to be written.
  bool Pending() const;

 signals:
  // A snapshot could not be written (with the reason), or could again after that (""), so the
  // window can say when unsaved work is not being kept. Emitted on this object's thread.
  void WriteErrorChanged(const QString& error);

 public:
  // TDocumentObserver.
  void DocumentChanged() override;
  void DocumentSaved() override;
  void ChangesDiscarded() override;
  void DocumentReplaced() override;

 private:
  struct TJob {
    bool Write = false;  // else remove
    std::string Path;
    TSnapshotFile::THeader Header;
  };

  void Schedule();
  void StartCopy();
  void CopySlice();
  void FinishCopy();
  void Drop();  // no snapshot wanted: stop copying and remove the one on the disk
  void RememberFileStamp();
  void Enqueue(TJob job);
  void WriterLoop();
  void RunJob(const TJob& job);

  TMainFormLogic& Logic;
  std::unique_ptr<TRecoverySlot> OwnSlot;
  bool On = true;
  TSnapshotSchedule Plan{DefaultDelayMs};
  QElapsedTimer Clock;
  QTimer DueTimer;
  QTimer SliceTimer;
  TSongMirror Mirror;
  bool Copying = false;
  bool Keeping = false;  // KeepForRecovery: the snapshot outlives this window
  // Set while the writer reads the mirror; the copy waits for it.
  std::atomic<bool> MirrorBusy{false};
  std::int64_t FileModifiedMs = -1;
  std::int64_t FileSize = -1;

  mutable std::mutex QueueMutex;
  std::condition_variable QueueChanged;
  std::deque<TJob> Queue;
  bool WriterBusy = false;
  bool Quit = false;
  std::string Error;
  std::atomic<int> Written{0};
  std::thread Writer;
};
