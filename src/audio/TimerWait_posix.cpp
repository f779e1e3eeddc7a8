/*
 * Sleeps the timer thread on a condition variable until a due time or a Wake; early returns are
 * left to the caller's check.
 */
#include <condition_variable>

#include "audio/TimerWait.h"

struct TTimerWait::TImpl {
  std::condition_variable Woken;
};

TTimerWait::TTimerWait() : Impl(std::make_unique<TImpl>()) {}

TTimerWait::~TTimerWait() = default;

void TTimerWait::WaitUntil(std::unique_lock<std::mutex>& lock, std::optional<TClockTime> due) {
  if (due)
    Impl->Woken.wait_until(lock, *due);
  else
    Impl->Woken.wait(lock);
}

void TTimerWait::Wake() {
  Impl->Woken.notify_one();
}
