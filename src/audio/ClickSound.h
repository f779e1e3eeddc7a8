#pragma once

#include <memory>

class TSampleData;

// The metronome's click, made in code: a short sine burst (1 ms rise, a fast exponential fall,
// 40 ms in all), mono at `rate`. The accented click (a bar's first beat) is higher and louder, so
// the bar can be told from its other beats without looking.
class TClickSound {
 public:
  static constexpr double NormalHz = 1000.0;
  static constexpr double AccentHz = 1600.0;
  static constexpr float NormalPeak = 0.45f;
  static constexpr float AccentPeak = 0.7f;
  static constexpr double LengthSeconds = 0.04;

  static std::shared_ptr<const TSampleData> Make(int rate, bool accent);
};
