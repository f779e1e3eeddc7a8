#pragma once

// Keeps one other core busy for as long as it lives, so a timing measurement shows what it
// gets on a loaded machine.
#include <atomic>
#include <thread>

class TBusyCore {
 public:
  TBusyCore()
      : Thread([this] {
          while (!Quit.load(std::memory_order_relaxed)) {
          }
        }) {}
  ~TBusyCore() {
    Quit = true;
    Thread.join();
  }

 private:
  std::atomic<bool> Quit{false};
  std::thread Thread;
};
