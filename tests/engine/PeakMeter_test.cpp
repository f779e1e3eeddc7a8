#include "engine/PeakMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A sample counts as clipped exactly where the format cannot hold it: for 16-bit, where its
// nearest step lies outside -32768..32767 (so 32767.4 steps is kept, 32767.5 is not); for
// float, beyond full scale.
TEST(PeakMeterTest, CountsTheSamplesTheFormatCannotHold) {
  const float step = 1.0f / 32768.0f;
  struct TCase {
    TSampleFormat Format;
    float Value;
    bool Clipped;
  };
  const TCase cases[] = {
      {TSampleFormat::Int16, 32767.4f * step, false},
      {TSampleFormat::Int16, 32767.5f * step, true},
      {TSampleFormat::Int16, 1.0f, true},
      {TSampleFormat::Int16, -1.0f, false},
      {TSampleFormat::Int16, -32768.5f * step, false},
      {TSampleFormat::Int16, -32768.6f * step, true},
      {TSampleFormat::Float32, 1.0f, false},
      {TSampleFormat::Float32, 1.0001f, true},
      {TSampleFormat::Float32, -1.0f, false},
      {TSampleFormat::Float32, -1.0001f, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value / step);
    SCOPED_TRACE(c.Format == TSampleFormat::Int16 ? "16-bit" : "float");
    // The value among quiet samples, in a block longer than one round of the scan.
    std::vector<float> block(2 * 101, 0.25f);
    block[2 * 57 + 1] = c.Value;
    TPeakMeter meter(2, c.Format);
    meter.Add(block.data(), 101);
    EXPECT_EQ(meter.Clipped(), c.Clipped ? 1 : 0);
    EXPECT_EQ(meter.Peak(0), 0.25f);
    EXPECT_EQ(meter.Peak(1), std::fabs(c.Value));
  }
}

// Peaks hold across blocks, per channel, for either sign; silence is -infinity dBFS.
TEST(PeakMeterTest, PeaksHoldAcrossBlocksPerChannel) {
  TPeakMeter meter(2, TSampleFormat::Float32);
  EXPECT_EQ(TPeakMeter::Decibels(meter.Peak()), -INFINITY);
  const std::vector<float> first = {0.1f, -0.5f, 0.2f, 0.0f, -0.3f, 0.1f};
  const std::vector<float> second = {0.05f, 0.05f};
  meter.Add(first.data(), 3);
  meter.Add(second.data(), 1);
  EXPECT_EQ(meter.Peak(0), 0.3f);
  EXPECT_EQ(meter.Peak(1), 0.5f);
  EXPECT_EQ(meter.Peak(), 0.5f);
  EXPECT_NEAR(TPeakMeter::Decibels(meter.Peak()), -6.0206, 1e-4);
  EXPECT_EQ(meter.Clipped(), 0);
}

}  // namespace
