#pragma once

#include <atomic>
#include <cstdint>

#include "engine/AudioTypes.h"

// Maps moments of the steady clock to output frames for a device that pulls blocks on its own
// sample clock, so that voices scheduled by time land on a straight line of frames.
//
// The device reports nothing reliable about when a frame is heard (a sound server's reported
// playback times jitter by milliseconds, and say little while it prefills its buffer), but the
// moments at which it pulls blocks are steady once it runs: the earliest of them over a short
// window (late wake-ups only make a pull look later) trace the device's sample clock against
// ours. So:
//  - Warm-up: the first pulls (a prefilled buffer, a pause while the server starts) are not
//    trusted. Once two consecutive 50 ms windows agree, the map is anchored there: a voice due
//    at time t starts `lead` frames after the frame the device pulls at t.
//  - From then on the map is a straight line at the nominal rate, so hits keep their exact
//    distances in frames; a song started right after the anchor is as exact as any later one.
//  - A delay-locked loop follows the pulls (offset and rate), window by window. While the
//    line stays within `band` frames of where the loop puts the device, nothing changes. Beyond
//    that the device's clock runs measurably apart from ours, and the line follows it for good:
//    its rate becomes the estimated device rate plus a pull back towards the band, limited to
//    a 0.08 % change (far too small to hear as a tempo change).
//  - When the device jumps (a stall, lost frames), the line is re-anchored at once; after a
//    stall the device reports (an underrun), on the first window of pulls after it.
//
// Threads: BlockPulled is called by the audio thread only and never locks, allocates or
// waits. FrameAt may be called from any thread at any time (a sequence lock: it retries while
// the audio thread is mid-update).
class TDeviceClock {
 public:
  // Every value in frames at the nominal `rate`.
  struct TTuning {
    TFrame Lead = 1792;    // a block, a late timer tick and the band
    TFrame Band = 1024;    // drift tolerated before the line follows the device
    TFrame JumpAt = 2048;  // distance from the device that re-anchors the line
  };

  explicit TDeviceClock(int rate);
  TDeviceClock(int rate, TTuning tuning);
  TDeviceClock(const TDeviceClock&) = delete;
  TDeviceClock& operator=(const TDeviceClock&) = delete;

  // Before the device starts: a provisional line from `now` on, as if the device pulled frame
  // 0 then and every frame on time after it. Replaced by the anchor.
  void Start(TClockTime now);

  // Audio thread, at the start of every block: the device pulls the block that begins at
  // `firstFrame`, at `now`.
  void BlockPulled(TClockTime now, TFrame firstFrame);
  // Audio thread: the device ran dry (it played silence it never pulled from us), so every
  // later frame sounds that much later. The line is anchored again on the pulls of the next
  // loop window, as after a jump however small the stall: what is scheduled by time and what
  // is placed by time (a note's arrival) then meet again.
  void DeviceStalled(TClockTime now);

  // Any thread: true once the line is anchored on the device's steady pulls.
  bool Anchored() const { return IsAnchored.load(std::memory_order_acquire); }
  // Any thread: the output frame at which a voice due at `time` starts.
  double FrameAt(TClockTime time) const;
  // Any thread: the moment at which a voice due then starts at `frame` (FrameAt's inverse).
  TClockTime TimeAt(double frame) const;

  // Diagnostics, any thread: the line's rate against the nominal one (0 = exact), the drift
  // the loop has measured (device frames per second beyond nominal), the times it re-anchored.
  double RateCorrection() const { return Correction.load(std::memory_order_relaxed); }
  double MeasuredDrift() const { return Drift.load(std::memory_order_relaxed); }
  int Jumps() const { return JumpCount.load(std::memory_order_relaxed); }
  TFrame Lead() const { return Tuning.Lead; }

 private:
  void Publish(std::int64_t anchorNs, double anchorFrame, double slope);
  void Anchor(std::int64_t nowNs, double envelope);
  // Close the window of pulls just ended; true when that re-anchored the line.
  bool CloseWarmWindow(std::int64_t nowNs);
  bool CloseLoopWindow(std::int64_t nowNs);
  double Seconds(std::int64_t ns) const;
  double LineAt(std::int64_t ns) const;  // audio thread's own copy of the line

  const double Rate;
  const TTuning Tuning;

  // Audio-thread state. Times are nanoseconds of the steady clock; "envelope" values are
  // frames pulled minus the nominal rate times the time since the first pull.
  bool Started = false;
  std::int64_t FirstNs = 0;
  std::int64_t WindowOriginNs = 0;
  std::int64_t WindowIndex = -1;
  double WindowMax = 0.0;
  std::int64_t WindowMaxNs = 0;
  bool HaveWindow = false;
  double PreviousWindowMax = 0.0;
  std::int64_t PreviousWindowIndex = -2;
  // The loop: envelope Offset at OffsetNs, rising by DriftRate frames per second.
  double Offset = 0.0;
  std::int64_t OffsetNs = 0;
  double DriftRate = 0.0;
  bool Following = false;
  bool Resync = false;  // a stall was reported: the next loop window re-anchors
  // The line as last published.
  std::int64_t LineNs = 0;
  double LineFrame = 0.0;
  double LineSlope = 0.0;

  // The published line as one consistent reading (retries while it is being written).
  struct TLine {
    std::int64_t Ns;
    double Frame;
    double Slope;
  };
  TLine PublishedLine() const;
  // Published line (sequence lock: odd while being written).
  std::atomic<std::uint32_t> Sequence{0};
  std::atomic<std::int64_t> PublishedNs{0};
  std::atomic<double> PublishedFrame{0.0};
  std::atomic<double> PublishedSlope{0.0};

  std::atomic<bool> IsAnchored{false};
  std::atomic<double> Correction{0.0};
  std::atomic<double> Drift{0.0};
  std::atomic<int> JumpCount{0};
};
