#include "app/grid/VelocityRandomizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(VelocityRandomizer, StaysInItsRangeAndReachesBothEnds) {
  struct Case {
    int Velocity, Percent, Low, High;
  };
  const Case cases[] = {
      {96, 25, 81, 111},  // 25 % spreads by up to 15
      {120, 100, 57, 127},
      {5, 25, 1, 20},
      {0, 1, 1, 1},  // 1 % rounds to a range of 1: no offset, and 0 becomes 1
      {64, 0, 64, 64},
      {127, 50, 96, 127},  // 50 % gives 32 (half to even), so up to 31 either way
  };
  TVelocityRandomizer randomizer(42);
  for (const Case& c : cases) {
    int low = 1000, high = -1000;
    for (int i = 0; i < 20000; ++i) {
      const int v = randomizer.RandomizeVelocity(c.Velocity, c.Percent);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_EQ(low, c.Low) << c.Velocity << " at " << c.Percent << " %";
    EXPECT_EQ(high, c.High) << c.Velocity << " at " << c.Percent << " %";
  }
}

TEST(VelocityRandomizer, SeededOnceSoAFillGetsVariedVelocities) {
  TVelocityRandomizer randomizer(7);
  std::set<int> seen;
  for (int i = 0; i < 16; ++i) seen.insert(randomizer.RandomizeVelocity(96, 25));
  EXPECT_GE(seen.size(), 8u);
  const TVelocities nine = randomizer.RandomizeVelocities({0, 10, 20, 30, 40, 50, 60, 70, 80}, 25);
  for (int i = 0; i < 9; ++i) {
    EXPECT_GE(nine[i], std::max(1, i * 10 - 15)) << i;
    EXPECT_LE(nine[i], i * 10 + 15) << i;
  }
  // The same seed gives the same draws, for tests that need them.
  TVelocityRandomizer a(99), b(99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.RandomizeVelocity(60, 40), b.RandomizeVelocity(60, 40));
}

}  // namespace
