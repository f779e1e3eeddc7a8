// PickSample and PlayHit run inside clock ticks on the timer thread, where an allocation could
// block on the allocator's lock. This executable replaces the global allocation functions to
// count the calls made on the testing thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "InstrumentTestSupport.h"
#include "audio/DrumInstrument.h"

namespace {
thread_local long Allocations = 0;

void* Allocate(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

// Kept out of line: inlined into a caller, GCC takes free() after operator new for a mismatch.
[[gnu::noinline]] void Release(void* p) noexcept {
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++Allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++Allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete[](p);
}

namespace {

using instrument_test::KitFile;

TEST(PlayHitAllocationTest, PickingAndPlayingAllocateNothing) {
  instrument_test::OpenNullOutput();
  TDrumInstrument byVelocity;
  byVelocity.PickRandom = false;
  TDrumInstrument random;
  for (int slot = 0; slot < 3; ++slot) {
    const std::string file = KitFile("snare-" + std::to_string(slot + 1) + ".wav");
    ASSERT_EQ(0, byVelocity.LoadSample(slot, file));
    ASSERT_EQ(0, random.LoadSample(slot * 4, file));
  }
  // One hit first, so that anything the engine sets up once per thread is already there.
  ASSERT_EQ(0, byVelocity.PlayHit(100));
  const TClockTime soon = TClock::now() + std::chrono::milliseconds(50);

  const long before = Allocations;
  int slot = -1;
  float gain = 0;
  int failures = 0;
  for (int velocity = -1; velocity <= 130; ++velocity) {
    failures += byVelocity.PickSample(velocity, slot, gain) != 0;
    failures += random.PickSample(velocity, slot, gain) != 0;
  }
  for (int hit = 0; hit < 20; ++hit) {
    failures += byVelocity.PlayHit(10 + hit * 5) != 0;
    failures += random.PlayHit(10 + hit * 5, soon) != 0;
  }
  const long during = Allocations - before;

  EXPECT_EQ(0, failures);
  EXPECT_EQ(0, during);
}

}  // namespace
