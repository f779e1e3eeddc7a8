/*
 * Holds at most one observer in an atomic pointer that Notify reads from the tick threads.
 */
#include "model/HitObserver.h"

#include <atomic>

namespace {

std::atomic<THitObserver*> gObserver{nullptr};

}  // namespace

void THitObserver::Install(THitObserver* observer) {
  // The release store pairs with the acquire load in Notify, so a tick that sees the pointer also
  // sees the observer's construction.
  gObserver.store(observer, std::memory_order_release);
}

void THitObserver::Notify(const TDrumInstrument& instrument, int velocity, TClockTime due) {
  if (THitObserver* observer = gObserver.load(std::memory_order_acquire)) {
    observer->HitPlayed(instrument, velocity, due);
  }
}
