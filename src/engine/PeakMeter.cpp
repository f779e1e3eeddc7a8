#include "engine/PeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The extremes of `values` interleaved samples in eight lanes: lane k sees the samples at
// k, k + 8, ... With one or two channels a lane holds one channel only. The lanes are kept in
// vector registers where the compiler offers vector types; elsewhere in plain arrays, which
// it vectorizes less well (a block then costs about three times as much).
constexpr int Lanes = 8;

#if defined(__GNUC__)
void Extremes(const float* data, TFrame values, float* high, float* low) {
  typedef float TVector __attribute__((vector_size(16)));
  TVector high0, high1, low0, low1;
  std::memcpy(&high0, high, sizeof high0);
  std::memcpy(&high1, high + 4, sizeof high1);
  std::memcpy(&low0, low, sizeof low0);
  std::memcpy(&low1, low + 4, sizeof low1);
  for (TFrame i = 0; i + Lanes <= values; i += Lanes) {
    TVector a, b;
    std::memcpy(&a, data + i, sizeof a);
    std::memcpy(&b, data + i + 4, sizeof b);
    high0 = high0 < a ? a : high0;
    high1 = high1 < b ? b : high1;
    low0 = a < low0 ? a : low0;
    low1 = b < low1 ? b : low1;
  }
  std::memcpy(high, &high0, sizeof high0);
  std::memcpy(high + 4, &high1, sizeof high1);
  std::memcpy(low, &low0, sizeof low0);
  std::memcpy(low + 4, &low1, sizeof low1);
}
#else
void Extremes(const float* data, TFrame values, float* high, float* low) {
  for (TFrame i = 0; i + Lanes <= values; i += Lanes) {
    for (int k = 0; k < Lanes; ++k) {
      const float v = data[i + k];
      high[k] = high[k] < v ? v : high[k];
      low[k] = v < low[k] ? v : low[k];
    }
  }
}
#endif

}  // namespace

TPeakMeter::TPeakMeter(int channels, TSampleFormat format)
    : Highest(static_cast<std::size_t>(std::max(1, channels)), 0.0f),
      Lowest(static_cast<std::size_t>(std::max(1, channels)), 0.0f) {
  if (format == TSampleFormat::Int16) {
    // The writer scales by 32768 and rounds to the nearest step: 32767.5 / 32768 is the first
    // value it has to clip above, -32768.5 / 32768 the last one below. Both are exact floats.
    ClipAbove = 65535.0f / 65536.0f;
    ClipBelow = -65537.0f / 65536.0f;
  } else {
    ClipAbove = std::nextafter(1.0f, 2.0f);
    ClipBelow = -1.0f;
  }
}

void TPeakMeter::Add(const float* data, TFrame frames) {
  if (!data || frames <= 0) return;
  const int channels = Channels();
  const TFrame values = frames * channels;
  float blockHigh = data[0];
  float blockLow = data[0];
  TFrame scalarFrom = 0;
  if (Lanes % channels == 0) {
    float high[Lanes], low[Lanes];
    for (int k = 0; k < Lanes; ++k) high[k] = low[k] = data[k % channels];
    Extremes(data, values, high, low);
    for (int k = 0; k < Lanes; ++k) {
      Highest[k % channels] = std::max(Highest[k % channels], high[k]);
      Lowest[k % channels] = std::min(Lowest[k % channels], low[k]);
      blockHigh = std::max(blockHigh, high[k]);
      blockLow = std::min(blockLow, low[k]);
    }
    scalarFrom = values - values % Lanes;
  }
  // The rest, and channel counts that do not divide the lanes.
  for (TFrame i = scalarFrom; i < values; ++i) {
    const int c = static_cast<int>(i % channels);
    Highest[c] = std::max(Highest[c], data[i]);
    Lowest[c] = std::min(Lowest[c], data[i]);
    blockHigh = std::max(blockHigh, data[i]);
    blockLow = std::min(blockLow, data[i]);
  }
  // Blocks within the limits, nearly all of them, are not counted one by one.
  if (blockHigh < ClipAbove && blockLow >= ClipBelow) return;
  int counts[Lanes] = {};
  TFrame i = 0;
  for (; i + Lanes <= values; i += Lanes)
    for (int k = 0; k < Lanes; ++k)
      counts[k] += (data[i + k] >= ClipAbove) | (data[i + k] < ClipBelow);
  for (int k = 0; k < Lanes; ++k) ClippedSamples += counts[k];
  for (; i < values; ++i) ClippedSamples += (data[i] >= ClipAbove) | (data[i] < ClipBelow);
}

float TPeakMeter::Peak(int channel) const {
  if (channel < 0 || channel >= Channels()) return 0.0f;
  return std::max(Highest[channel], -Lowest[channel]);
}

float TPeakMeter::Peak() const {
  float peak = 0.0f;
  for (int c = 0; c < Channels(); ++c) peak = std::max(peak, Peak(c));
  return peak;
}

double TPeakMeter::Decibels(float level) {
  if (!(level > 0.0f)) return -std::numeric_limits<double>::infinity();
  return 20.0 * std::log10(static_cast<double>(level));
}
