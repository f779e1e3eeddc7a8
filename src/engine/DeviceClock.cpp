#include "engine/DeviceClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;
// Warm-up: windows of 50 ms; the first (the prefill) is never trusted; two neighbours whose
// earliest pulls agree within 64 frames (1.5 ms) mean the device runs steadily. A device that
// never settles is anchored after a second anyway.
constexpr std::int64_t WarmWindowNs = 50'000'000;
constexpr double WarmTolerance = 64.0;
constexpr std::int64_t LongestWarmUpNs = NsPerSecond;
// The loop sees the earliest pull of every quarter second and follows with a natural
// frequency of 0.1 rad/s: jitter averages out over tens of seconds, and a drift of 100 ppm
// is measured within a minute.
constexpr std::int64_t LoopWindowNs = 250'000'000;
constexpr double LoopOmega = 0.1;
constexpr double LoopSeconds = static_cast<double>(LoopWindowNs) / NsPerSecond;
constexpr double LoopGainOffset = 1.4142135623730951 * LoopOmega * LoopSeconds;
constexpr double LoopGainRate = LoopOmega * LoopOmega * LoopSeconds * LoopSeconds;
// Beyond the band the line is pulled back over about 20 s, never changing its rate by more
// than 0.08 %.
constexpr double PullSeconds = 20.0;
constexpr double MaxCorrection = 0.0008;

std::int64_t Nanoseconds(TClockTime time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

TDeviceClock::TDeviceClock(int rate) : TDeviceClock(rate, TTuning{}) {}

TDeviceClock::TDeviceClock(int rate, TTuning tuning)
    : Rate(static_cast<double>(rate)), Tuning(tuning) {}

double TDeviceClock::Seconds(std::int64_t ns) const {
  return static_cast<double>(ns) / NsPerSecond;
}

double TDeviceClock::LineAt(std::int64_t ns) const {
  return LineFrame + LineSlope * Seconds(ns - LineNs);
}

void TDeviceClock::Publish(std::int64_t anchorNs, double anchorFrame, double slope) {
  LineNs = anchorNs;
  LineFrame = anchorFrame;
  LineSlope = slope;
  // Odd while the fields change. Release stores keep the odd mark before them: a reader that
  // sees a new field also sees the sequence moved, and reads again.
  const std::uint32_t sequence = Sequence.load(std::memory_order_relaxed);
  Sequence.store(sequence + 1, std::memory_order_relaxed);
  PublishedNs.store(anchorNs, std::memory_order_release);
  PublishedFrame.store(anchorFrame, std::memory_order_release);
  PublishedSlope.store(slope, std::memory_order_release);
  Sequence.store(sequence + 2, std::memory_order_release);
  Correction.store(slope / Rate - 1.0, std::memory_order_relaxed);
}

TDeviceClock::TLine TDeviceClock::PublishedLine() const {
  for (;;) {
    const std::uint32_t before = Sequence.load(std::memory_order_acquire);
    if (before & 1u) continue;
    const TLine line{PublishedNs.load(std::memory_order_acquire),
                     PublishedFrame.load(std::memory_order_acquire),
                     PublishedSlope.load(std::memory_order_acquire)};
    if (Sequence.load(std::memory_order_relaxed) == before) return line;
  }
}

double TDeviceClock::FrameAt(TClockTime time) const {
  const TLine line = PublishedLine();
  return line.Frame + line.Slope * (static_cast<double>(Nanoseconds(time) - line.Ns) / NsPerSecond);
}

TClockTime TDeviceClock::TimeAt(double frame) const {
  const TLine line = PublishedLine();
  const double ns = static_cast<double>(line.Ns) + (frame - line.Frame) / line.Slope * NsPerSecond;
  return TClockTime(std::chrono::nanoseconds(std::llround(ns)));
}

void TDeviceClock::Start(TClockTime now) {
  const std::int64_t ns = Nanoseconds(now);
  Started = false;
  WindowIndex = -1;
  HaveWindow = false;
  PreviousWindowIndex = -2;
  Following = false;
  Resync = false;
  DriftRate = 0.0;
  LineSlope = Rate;
  IsAnchored.store(false, std::memory_order_release);
  Drift.store(0.0, std::memory_order_relaxed);
  JumpCount.store(0, std::memory_order_relaxed);
  Publish(ns, static_cast<double>(Tuning.Lead), Rate);
}

void TDeviceClock::Anchor(std::int64_t nowNs, double envelope) {
  Offset = envelope;
  OffsetNs = nowNs;
  WindowOriginNs = nowNs;
  WindowIndex = -1;
  HaveWindow = false;
  Publish(nowNs, Rate * Seconds(nowNs - FirstNs) + envelope + static_cast<double>(Tuning.Lead),
          LineSlope);
  IsAnchored.store(true, std::memory_order_release);
}

void TDeviceClock::BlockPulled(TClockTime now, TFrame firstFrame) {
  const std::int64_t ns = Nanoseconds(now);
  if (!Started) {
    Started = true;
    FirstNs = ns;
    WindowOriginNs = ns;
  }
  const double envelope = static_cast<double>(firstFrame) - Rate * Seconds(ns - FirstNs);
  const bool warmingUp = !Anchored();
  const std::int64_t index = (ns - WindowOriginNs) / (warmingUp ? WarmWindowNs : LoopWindowNs);
  if (index != WindowIndex) {
    if (HaveWindow && (warmingUp ? CloseWarmWindow(ns) : CloseLoopWindow(ns))) return;
    WindowIndex = index;
    HaveWindow = false;
  }
  if (!HaveWindow || envelope > WindowMax) {
    WindowMax = envelope;
    WindowMaxNs = ns;
  }
  HaveWindow = true;
  if (warmingUp && ns - FirstNs >= LongestWarmUpNs)
    Anchor(ns, PreviousWindowIndex >= 1 ? PreviousWindowMax : WindowMax);
}

void TDeviceClock::DeviceStalled(TClockTime now) {
  if (!Anchored()) return;  // warming up anchors anyway
  // The window starts afresh: pulls from before the stall say nothing about the device now.
  Resync = true;
  WindowOriginNs = Nanoseconds(now);
  WindowIndex = 0;
  HaveWindow = false;
}

bool TDeviceClock::CloseWarmWindow(std::int64_t nowNs) {
  if (WindowIndex < 1) return false;  // the prefill
  if (PreviousWindowIndex == WindowIndex - 1 &&
      std::abs(WindowMax - PreviousWindowMax) <= WarmTolerance) {
    Anchor(nowNs, WindowMax);
    return true;
  }
  PreviousWindowIndex = WindowIndex;
  PreviousWindowMax = WindowMax;
  return false;
}

bool TDeviceClock::CloseLoopWindow(std::int64_t nowNs) {
  const double predicted = Offset + DriftRate * Seconds(WindowMaxNs - OffsetNs);
  const double error = WindowMax - predicted;
  const double jumpAt = static_cast<double>(Tuning.JumpAt);
  if (std::abs(error) > jumpAt || Resync) {
    Resync = false;
    // The device jumped (a stall, lost frames): start over from where it is now.
    JumpCount.fetch_add(1, std::memory_order_relaxed);
    Anchor(nowNs, WindowMax + DriftRate * Seconds(nowNs - WindowMaxNs));
    return true;
  }
  Offset = predicted + LoopGainOffset * error;
  OffsetNs = WindowMaxNs;
  DriftRate += LoopGainRate * error / LoopSeconds;
  Drift.store(DriftRate, std::memory_order_relaxed);

  // The line's distance from where the loop puts the device, beyond the lead.
  const double device = Rate * Seconds(nowNs - FirstNs) + Offset +
                        DriftRate * Seconds(nowNs - OffsetNs) + static_cast<double>(Tuning.Lead);
  const double x = LineAt(nowNs) - device;
  if (std::abs(x) > jumpAt) {
    JumpCount.fetch_add(1, std::memory_order_relaxed);
    Anchor(nowNs, device - Rate * Seconds(nowNs - FirstNs) - static_cast<double>(Tuning.Lead));
    return true;
  }
  const double band = static_cast<double>(Tuning.Band);
  if (!Following && std::abs(x) > band) Following = true;
  if (!Following) return false;
  const double excess = x - std::clamp(x, -band, band);
  const double correction =
      std::clamp((DriftRate - excess / PullSeconds) / Rate, -MaxCorrection, MaxCorrection);
  const double slope = Rate * (1.0 + correction);
  if (slope != LineSlope) Publish(nowNs, LineAt(nowNs), slope);
  return false;
}
