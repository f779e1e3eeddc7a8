#pragma once

#include <functional>
#include <utility>

// An assignable, clearable event that hands its sender to the handler. Raising an event with no
// handler does nothing. Kept in one place so that its thread-safety can be changed without
// touching the classes that raise it.
template <class TSender>
class TNotifyEvent {
 public:
  using THandler = std::function<void(TSender& sender)>;

  void Set(THandler handler) { Handler = std::move(handler); }
  void Clear() { Handler = nullptr; }
  bool IsSet() const { return static_cast<bool>(Handler); }

  void operator()(TSender& sender) const {
    if (Handler) Handler(sender);
  }

 private:
  THandler Handler;
};
