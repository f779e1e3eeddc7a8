#include "audio/TimerPlatform.h"

#include <windows.h>  // with mmsystem.h: timeBeginPeriod

void TTimerPlatform::PrepareTimerThread() {
  // Ticks schedule sound; they should not wait behind the window's painting.
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}

void TTimerPlatform::FineResolution(bool on) {
  // Windows wakes a sleeping thread only every 15.6 ms by default; 1 ms while timers run keeps
  // their whole-millisecond periods. The period is system-wide and costs power, so it is given
  // back as soon as the last timer stops.
  if (on)
    ::timeBeginPeriod(1);
  else
    ::timeEndPeriod(1);
}
