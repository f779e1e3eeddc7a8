#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A fixed-capacity queue from one producer thread to one consumer thread, without locks or
// allocation: the way commands reach a real-time callback. Several producers must take turns
// under a lock of their own; the consumer never waits.
template <typename T, std::size_t Capacity>
class TSpscQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

 public:
  // False when the queue is full (the item is dropped).
  bool Push(const T& item) {
    const std::size_t tail = Tail.load(std::memory_order_relaxed);
    if (tail - Head.load(std::memory_order_acquire) == Capacity) return false;
    Items[tail & (Capacity - 1)] = item;
    Tail.store(tail + 1, std::memory_order_release);
    return true;
  }

  bool Pop(T& item) {
    const std::size_t head = Head.load(std::memory_order_relaxed);
    if (head == Tail.load(std::memory_order_acquire)) return false;
    item = Items[head & (Capacity - 1)];
    Head.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, Capacity> Items{};
  std::atomic<std::size_t> Head{0};
  std::atomic<std::size_t> Tail{0};
};
