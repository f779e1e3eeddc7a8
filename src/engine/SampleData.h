#pragma once

#include <cstddef>
#include <vector>

#include "engine/AudioTypes.h"

// A whole decoded sound in memory: interleaved 32-bit float frames at one rate. Shared
// read-only (shared_ptr<const TSampleData>) by every voice and mix placement that plays it.
class TSampleData {
 public:
  TSampleData() = default;
  TSampleData(int rate, int channels, std::vector<float> samples)
      : Rate(rate), Channels(channels), Samples(std::move(samples)) {}

  int Rate = 44100;
  int Channels = 2;
  std::vector<float> Samples;  // Frames() x Channels values

  TFrame Frames() const {
    return Channels > 0 ? static_cast<TFrame>(Samples.size() / static_cast<std::size_t>(Channels))
                        : 0;
  }
  double Seconds() const { return Rate > 0 ? static_cast<double>(Frames()) / Rate : 0.0; }
};
