#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "engine/AudioTypes.h"

// How the periodic timers' thread sleeps until its next tick is due or another thread wakes it
// (a timer started). A condition variable where its timed wait is precise; on Windows, whose
// condition variables time out in coarse steps, an event and a waitable timer.
class TTimerWait {
 public:
  TTimerWait();
  ~TTimerWait();
  TTimerWait(const TTimerWait&) = delete;
  TTimerWait& operator=(const TTimerWait&) = delete;

  // Releases `lock` while it waits until `due` (without one, until woken) and holds it again
  // when it returns. It may return early: the caller checks again what is due.
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::optional<TClockTime> due);
  // Ends a wait in progress, or the next one; called with the waiter's mutex held.
  void Wake();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};
