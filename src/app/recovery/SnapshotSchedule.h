#pragma once

#include <cstdint>
#include <optional>

// When the next recovery snapshot is due, in milliseconds of a steady clock. An edit is on the
// disk at most `delay` after it was made: the first edit after a snapshot sets the time, and
// later edits do not put it off, so a steady stream of edits is snapshot every `delay` too.
class TSnapshotSchedule {
 public:
  explicit TSnapshotSchedule(std::int64_t delayMs) : DelayMs(delayMs) {}

  void SetDelay(std::int64_t delayMs) { DelayMs = delayMs; }
  std::int64_t Delay() const { return DelayMs; }

  // An edit at `nowMs`.
  void Edited(std::int64_t nowMs) {
    if (!PendingSince) PendingSince = nowMs;
  }
  // A snapshot took every edit so far, or no snapshot is wanted any more.
  void Clear() { PendingSince.reset(); }

  // When the snapshot of the pending edits must start; nothing when none are pending. The
  // `allowanceMs` is kept for taking and writing it.
  std::optional<std::int64_t> Due(std::int64_t allowanceMs) const {
    if (!PendingSince) return std::nullopt;
    const std::int64_t lead = DelayMs > 2 * allowanceMs ? DelayMs - allowanceMs : DelayMs / 2;
    return *PendingSince + lead;
  }

 private:
  std::int64_t DelayMs;
  std::optional<std::int64_t> PendingSince;
};
