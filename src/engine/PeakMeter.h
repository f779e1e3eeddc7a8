#pragma once

#include <cstdint>
#include <vector>

#include "engine/AudioTypes.h"

// Follows the level of a stream of interleaved float frames: the largest magnitude of each
// channel, and how many samples lie beyond what the file format holds (16-bit: samples whose
// nearest 16-bit step is outside -32768..32767, which the writer clips; float: samples beyond
// full scale, +-1.0, which clip wherever the file is played or converted).
//
// Cheap enough to run on every block of an export: a block is scanned for its extremes only,
// and counted sample by sample only when it reaches beyond the limits.
class TPeakMeter {
 public:
  TPeakMeter(int channels, TSampleFormat format);

  void Add(const float* data, TFrame frames);

  int Channels() const { return static_cast<int>(Highest.size()); }
  // The largest magnitude met on `channel` (0 before any sound).
  float Peak(int channel) const;
  // The largest over every channel.
  float Peak() const;
  std::int64_t Clipped() const { return ClippedSamples; }

  // A level as decibels relative to full scale (-infinity for silence).
  static double Decibels(float level);

 private:
  float ClipAbove;  // a sample at or above this is beyond the format
  float ClipBelow;  // a sample below this is beyond the format
  std::vector<float> Highest;
  std::vector<float> Lowest;
  std::int64_t ClippedSamples = 0;
};
