#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/AudioTypes.h"

// A periodic timer with whole-millisecond periods held on absolute deadlines of the monotonic
// clock: tick k is due at base + k x period, so the period never drifts however late a
// callback runs. Callbacks run on a timer thread, never on the caller's.
//
// Each callback receives the moment it was due (not when it woke), so a tick can schedule its
// sound sample-accurately. Inside a callback, CurrentTickTime() gives the same value, so work
// started from a tick (the next pattern of a song) keeps the grid without a gap.
//
// All timers share one timer thread: callbacks of different timers never run at the same time,
// and a callback may stop, start or destroy any other timer without waiting. A tick that comes
// a whole period or more late is skipped, not delivered in a burst.
class TPeriodicTimer {
 public:
  using THandler = std::function<void(TClockTime due)>;

  explicit TPeriodicTimer(THandler handler);
  // Stops the timer (see Stop).
  ~TPeriodicTimer();
  TPeriodicTimer(const TPeriodicTimer&) = delete;
  TPeriodicTimer& operator=(const TPeriodicTimer&) = delete;

  // Starts ticking every `periodMs` (>= 1) milliseconds; the first tick is due one period
  // after `base` (by default CurrentTickTime()). False when the period is out of range or
  // the timer already runs.
  bool Start(int periodMs, std::optional<TClockTime> base = std::nullopt);
  // No tick of this timer starts after Stop returns. Called from another thread it waits for
  // a running callback of this timer to return; called from inside its own callback it
  // returns at once (the callback finishes normally).
  void Stop();
  bool IsRunning() const;

  // Inside a timer callback: the moment that tick was due. Elsewhere: now.
  static TClockTime CurrentTickTime();
  // True when the calling thread is inside a callback of any periodic timer.
  static bool InTimerCallback();

 private:
  struct TImpl;
  class TScheduler;  // the one thread that runs every timer's callbacks
  std::shared_ptr<TImpl> Impl;
};
