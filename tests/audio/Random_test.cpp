#include "audio/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

TEST(RandomTest, SameSeedGivesSameSequence) {
  auto draw = [](std::uint64_t seed) {
    RandomSeed(seed);
    std::vector<int> values;
    for (int i = 0; i < 32; ++i) values.push_back(RandomInt(1000));
    return values;
  };
  EXPECT_EQ(draw(7), draw(7));
  EXPECT_NE(draw(7), draw(8));
}

TEST(RandomTest, ValuesStayInRangeAndSpreadEvenly) {
  RandomSeed(12345);
  for (int range : {0, -1, -100}) EXPECT_EQ(0, RandomInt(range)) << range;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, RandomInt(1));

  std::array<int, 10> counts{};
  for (int i = 0; i < 10000; ++i) {
    const int value = RandomInt(10);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 10);
    ++counts[static_cast<std::size_t>(value)];
  }
  // 1000 expected each; the standard deviation is 30, and the seed is fixed.
  for (int count : counts) EXPECT_NEAR(1000, count, 150);

  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    const double value = RandomDouble();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    sum += value;
  }
  EXPECT_NEAR(0.5, sum / 10000, 0.02);
}

// The timer thread and the UI thread draw at the same time; run under ThreadSanitizer this
// also shows the generator is free of data races.
TEST(RandomTest, ConcurrentCallersGetValidValues) {
  RandomSeedFromClock();
  std::vector<std::thread> threads;
  std::array<bool, 2> ok{};
  for (std::size_t t = 0; t < ok.size(); ++t) {
    threads.emplace_back([&ok, t] {
      bool good = true;
      for (int i = 0; i < 20000; ++i) {
        const int value = RandomInt(6);
        good = good && value >= 0 && value < 6;
      }
      ok[t] = good;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
}

}  // namespace
