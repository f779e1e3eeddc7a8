#include "audio/Random.h"

#include <atomic>
#include <chrono>

namespace {

// splitmix64: the state only ever advances by a constant, so one atomic fetch_add gives every
// caller its own step without a lock or a retry loop.
constexpr std::uint64_t Golden = 0x9E3779B97F4A7C15ULL;

std::atomic<std::uint64_t> State{0x2545F4914F6CDD1DULL};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t Next() {
  return Mix(State.fetch_add(Golden, std::memory_order_relaxed) + Golden);
}

}  // namespace

void RandomSeed(std::uint64_t seed) {
  State.store(seed, std::memory_order_relaxed);
}

void RandomSeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                   std::chrono::steady_clock::now().time_since_epoch().count();
  RandomSeed(Mix(static_cast<std::uint64_t>(now)));
}

int RandomInt(int range) {
  if (range <= 0) return 0;
  // Multiply-shift of the top 32 bits: uniform enough for any int range, and branch-free.
  const std::uint64_t high = Next() >> 32;
  return static_cast<int>((high * static_cast<std::uint64_t>(range)) >> 32);
}

double RandomDouble() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}
