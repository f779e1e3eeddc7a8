#include "audio/TimerPlatform.h"

#if __has_include(<sys/prctl.h>)
#include <sys/prctl.h>
#endif

void TTimerPlatform::PrepareTimerThread() {
#ifdef PR_SET_TIMERSLACK
  // The default 50 us timer slack would add to every wake-up; ask for the finest.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void TTimerPlatform::FineResolution(bool) {
  // Linux wakes threads at their deadlines (high-resolution timers) whatever else runs.
}
