#pragma once

// What the system needs for the periodic timers' thread to wake on whole milliseconds.
class TTimerPlatform {
 public:
  // Called once, on the timer thread, before it waits for the first time.
  static void PrepareTimerThread();
  // Called with true when the first timer starts and with false when the last one stops, so a
  // system that wakes sleeping threads coarsely by default is asked for its finest period only
  // while something plays.
  static void FineResolution(bool on);
};
