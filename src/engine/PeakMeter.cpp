#include "engine/PeakMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The extremes of `frames` frames of N interleaved channels, with two frames per round so the
// compiler keeps independent maxima and minima in vector registers.
template <int N>
void Extremes(const float* data, TFrame frames, float* high, float* low) {
  float hi[2 * N], lo[2 * N];
  for (int i = 0; i < 2 * N; ++i) {
    hi[i] = high[i % N];
    lo[i] = low[i % N];
  }
  TFrame f = 0;
  for (; f + 2 <= frames; f += 2) {
    for (int i = 0; i < 2 * N; ++i) {
      const float v = data[f * N + i];
      hi[i] = v > hi[i] ? v : hi[i];
      lo[i] = v < lo[i] ? v : lo[i];
    }
  }
  for (; f < frames; ++f)
    for (int c = 0; c < N; ++c) {
      hi[c] = std::max(hi[c], data[f * N + c]);
      lo[c] = std::min(lo[c], data[f * N + c]);
    }
  for (int c = 0; c < N; ++c) {
    high[c] = std::max(hi[c], hi[N + c]);
    low[c] = std::min(lo[c], lo[N + c]);
  }
}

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
  float high[2] = {0.0f, 0.0f};
  float low[2] = {0.0f, 0.0f};
  float blockHigh = -std::numeric_limits<float>::infinity();
  float blockLow = std::numeric_limits<float>::infinity();
  if (channels <= 2) {
    for (int c = 0; c < channels; ++c) high[c] = low[c] = data[c];
    if (channels == 2)
      Extremes<2>(data, frames, high, low);
    else
      Extremes<1>(data, frames, high, low);
    for (int c = 0; c < channels; ++c) {
      Highest[c] = std::max(Highest[c], high[c]);
      Lowest[c] = std::min(Lowest[c], low[c]);
      blockHigh = std::max(blockHigh, high[c]);
      blockLow = std::min(blockLow, low[c]);
    }
  } else {
    for (TFrame f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) {
        const float v = data[f * channels + c];
        Highest[c] = std::max(Highest[c], v);
        Lowest[c] = std::min(Lowest[c], v);
        blockHigh = std::max(blockHigh, v);
        blockLow = std::min(blockLow, v);
      }
  }
  // Blocks within the limits, nearly all of them, are not counted one by one.
  if (blockHigh < ClipAbove && blockLow >= ClipBelow) return;
  const TFrame values = frames * channels;
  for (TFrame i = 0; i < values; ++i)
    ClippedSamples += (data[i] >= ClipAbove) | (data[i] < ClipBelow);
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
