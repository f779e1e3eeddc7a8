/*
 * Checks the playtime and velocity helpers against tables of inputs and expected results.
 * FormatPlaytime turns seconds into an H:MM:SS time of day, and the velocity helpers bring numbers
 * and text into 0..127.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "model/RuxbeatGlobal.h"

TEST(FormatPlaytime, RoundsHalvesToEvenAndWrapsAtADay) {
  // Rounding is half to even: 0.5 gives 0, 1.5 and 2.5 both give 2, and 86399.5 rounds to 86400,
  // which wraps to 0:00:00.
  const std::pair<double, const char*> cases[] = {
      {0, "0:00:00"},      {125.4, "0:02:05"},      {137.14285f, "0:02:17"}, {0.5, "0:00:00"},
      {1.5, "0:00:02"},    {2.5, "0:00:02"},        {59.5, "0:01:00"},       {3599.5, "1:00:00"},
      {36000, "10:00:00"}, {86399.4, "23:59:59"},   {86399.5, "0:00:00"},    {86400, "0:00:00"},
      {90061, "1:01:01"},  {2.6666667f, "0:00:03"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatPlaytime(seconds), text) << seconds;

  // Beyond a day and below zero the time wraps like a clock.
  const std::pair<double, const char*> wrapped[] = {
      {1e12, "1:46:40"},   {-1, "23:59:59"},      {-0.4, "0:00:00"},
      {-86400, "0:00:00"}, {-3600.5, "23:00:00"}, {86400.0 * 365 + 61, "0:01:01"},
  };
  // For 1e12, whole days leave 6400 seconds, shown as 1:46:40. -3600.5 rounds to -3600, which is
  // 82800 seconds into the day before: 23:00:00.
  for (const auto& [seconds, text] : wrapped) EXPECT_EQ(FormatPlaytime(seconds), text) << seconds;
}

TEST(FormatPlaytime, OddValuesStillGiveATimeOfDay) {
  for (double seconds : {-1.0, 1e30, -1e30, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    // NaN and the infinities have no exact time to expect, so only the shape is checked: three
    // numbers in range, and printed again they give the same text.
    const std::string text = FormatPlaytime(seconds);
    int h = -1, m = -1, s = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s), 3) << seconds;
    EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60) << text;
    char again[32];
    std::snprintf(again, sizeof again, "%d:%02d:%02d", h, m, s);
    EXPECT_EQ(text, again);
  }
}

TEST(Velocity, ClampAndReadFromText) {
  const std::pair<int, int> clamps[] = {{INT_MIN, 0}, {-1, 0},    {0, 0},        {64, 64},
                                        {127, 127},   {128, 127}, {INT_MAX, 127}};
  for (auto [given, clamped] : clamps) EXPECT_EQ(ClampVelocity(given), clamped) << given;

  // Spaces around the digits and a sign are accepted. A decimal point, hex prefix, trailing
  // letters or no digits give 0, and numbers too long for any integer still clamp to the nearer
  // end.
  const std::pair<const char*, int> texts[] = {
      {"100", 100},
      {"200", 127},
      {"-5", 0},
      {"+7", 7},
      {" 42 ", 42},
      {"", 0},
      {"abc", 0},
      {"12a", 0},
      {"1.5", 0},
      {"0x10", 0},
      {"-", 0},
      {"0", 0},
      {"007", 7},
      {"99999999999999999999", 127},
      {"123456789012345678901234567890", 127},
      {"-99999999999", 0},
  };
  for (auto [text, velocity] : texts) EXPECT_EQ(VelocityFromText(text), velocity) << text;
}
