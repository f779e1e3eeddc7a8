#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// An assignable, clearable event that hands its sender (and the event's own arguments, if it
// has any) to the handler. Raising an event with no handler does nothing.
//
// Safe across threads: the user interface sets and clears handlers while the playback clocks
// raise events on the timer thread. Raising takes a reference to the current handler under a
// short lock and calls it with no lock held, so a handler may set, clear or raise events and
// stop playback freely. A raise that took the old handler just before Clear may still call it
// once; the handlers of this program tolerate that (they check the playback state).
template <class TSender, class... TArgs>
class TNotifyEvent {
 public:
  using THandler = std::function<void(TSender& sender, TArgs... args)>;

  TNotifyEvent() = default;
  TNotifyEvent(const TNotifyEvent&) = delete;
  TNotifyEvent& operator=(const TNotifyEvent&) = delete;

  void Set(THandler handler) {
    std::shared_ptr<const THandler> shared;
    if (handler) shared = std::make_shared<const THandler>(std::move(handler));
    std::lock_guard lock(Mutex);
    // The old handler is released after the lock (see Clear).
    std::swap(Handler, shared);
  }

  void Clear() {
    std::shared_ptr<const THandler> old;
    std::lock_guard lock(Mutex);
    // The old handler dies after the lock is released: its captures may raise or clear events.
    old = std::exchange(Handler, nullptr);
  }

  bool IsSet() const {
    std::lock_guard lock(Mutex);
    return Handler != nullptr;
  }

  void operator()(TSender& sender, TArgs... args) const {
    std::shared_ptr<const THandler> handler;
    {
      std::lock_guard lock(Mutex);
      handler = Handler;
    }
    if (handler) (*handler)(sender, args...);
  }

 private:
  mutable std::mutex Mutex;
  std::shared_ptr<const THandler> Handler;
};
