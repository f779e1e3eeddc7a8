#include <windows.h>

#include <chrono>

#include "audio/TimerWait.h"

// The C++ library's condition variable waits through winpthreads, whose timeouts land
// milliseconds late (a median of 4 ms for a 1 ms wait, measured under Wine): every 1 ms tick
// would come a period late and be skipped. An event for Wake() and a waitable timer for the due
// time, waited for together, wake in time.
struct TTimerWait::TImpl {
  HANDLE Woken = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset: no wake is lost
  // Its resolution is the timer period, which TimerPlatform_windows.cpp sets to 1 ms while timers
  // run. (A high-resolution timer, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, woke no better under
  // Wine, and there now and then never woke at all.)
  HANDLE Timer = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);

  ~TImpl() {
    if (Timer) ::CloseHandle(Timer);
    if (Woken) ::CloseHandle(Woken);
  }
};

TTimerWait::TTimerWait() : Impl(std::make_unique<TImpl>()) {}

TTimerWait::~TTimerWait() = default;

void TTimerWait::WaitUntil(std::unique_lock<std::mutex>& lock, std::optional<TClockTime> due) {
  DWORD count = 1;
  if (due && Impl->Timer) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*due - TClock::now());
    if (left.count() <= 0) return;
    LARGE_INTEGER relative;
    relative.QuadPart = -((left.count() + 99) / 100);  // negative: relative, in 100 ns units
    if (::SetWaitableTimer(Impl->Timer, &relative, 0, nullptr, nullptr, FALSE)) count = 2;
  }
  const HANDLE handles[2] = {Impl->Woken, Impl->Timer};
  // Without a timer to wait for, a due time is still kept, to the millisecond.
  DWORD timeout = INFINITE;
  if (due && count == 1) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - TClock::now());
    timeout = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
  }
  lock.unlock();
  ::WaitForMultipleObjects(count, handles, FALSE, timeout);
  lock.lock();
}

void TTimerWait::Wake() {
  ::SetEvent(Impl->Woken);
}
