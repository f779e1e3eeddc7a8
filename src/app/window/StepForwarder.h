#pragma once

#include <atomic>
#include <functional>

// The permanent step handler of one pattern: passes the step on only while switched on. The
// window switches forwarders on the user interface thread while the timer thread calls them.
class TStepForwarder {
 public:
  explicit TStepForwarder(std::function<void()> post) : PostStep(std::move(post)) {}

  void SetActive(bool active) { Active.store(active, std::memory_order_release); }
  bool IsActive() const { return Active.load(std::memory_order_acquire); }

  // Called by the pattern, on whatever thread raised the step.
  void operator()() const {
    if (IsActive()) PostStep();
  }

 private:
  std::atomic<bool> Active{false};
  const std::function<void()> PostStep;
};
