/*
 * Builds the metronome click as a mono sine burst that rises briefly, then decays exponentially.
 */
#include "audio/ClickSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/SampleData.h"

std::shared_ptr<const TSampleData> TClickSound::Make(int rate, bool accent) {
  const double hz = accent ? AccentHz : NormalHz;
  const float peak = accent ? AccentPeak : NormalPeak;
  // At 44100 Hz the burst is lround(1764.0) = 1764 frames long, and the rise lasts 44.1 frames.
  const auto frames = static_cast<std::size_t>(std::lround(rate * LengthSeconds));
  const double rise = rate * 0.001;
  // Down by 60 dB over the length: the tail ends inaudibly, with no click of its own.
  const double fall = std::log(1000.0) / static_cast<double>(frames);
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i);
    // A linear ramp to full level over the first millisecond, multiplied by the exponential decay.
    const double envelope = std::min(1.0, t / rise) * std::exp(-fall * t);
    samples[i] =
        static_cast<float>(peak * envelope * std::sin(2.0 * std::numbers::pi * hz * t / rate));
  }
  return std::make_shared<const TSampleData>(rate, 1, std::move(samples));
}
