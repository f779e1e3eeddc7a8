// The time-to-frame line of a real output, fed with the block pulls of a simulated device:
// one that prefills, pauses while its server starts, wakes us late now and then, and runs
// its sample clock a little fast or slow against ours.
#include "engine/DeviceClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int Rate = 44100;
constexpr TFrame Block = 256;

struct TDeviceCase {
  const char* Name;
  double DriftPpm;     // the device's clock against ours
  double StartPauseS;  // silence after the prefill before the device runs
  double Seconds;      // how long it runs
  double StallAtS;     // a stall of StallS in the middle (0: none)
  double StallS;
  bool StallReported = false;  // the device says so (an underrun) at its first pull after it
};

// Pulls of a device that plays `DriftPpm` fast, with a buffer of three blocks: after
// prefilling them at once it pulls each block when the one three before has been played.
// Our thread wakes up late by up to 2 ms, and by 12 ms every 50th block.
class TSimulatedDevice {
 public:
  explicit TSimulatedDevice(const TDeviceCase& c) : Case(c), Random(7) {}

  TClockTime PullTime(std::int64_t block) {
    const double deviceRate = Rate * (1.0 + Case.DriftPpm * 1e-6);
    if (block < 3) return Start + std::chrono::microseconds(20 * block);
    double seconds = Case.StartPauseS + static_cast<double>((block - 3) * Block) / deviceRate;
    if (Case.StallS > 0 && seconds >= Case.StallAtS) seconds += Case.StallS;
    double late = std::uniform_real_distribution<double>(0.0, 0.002)(Random);
    if (block % 50 == 0) late += 0.010;
    seconds += late;
    const TClockTime at = Start + std::chrono::duration_cast<TClock::duration>(
                                      std::chrono::duration<double>(seconds));
    Last = std::max(Last, at);
    return Last;
  }

  const TDeviceCase Case;
  const TClockTime Start = TClockTime{} + 1000s;

 private:
  std::mt19937 Random;
  TClockTime Last{};
};

// Feeds the clock with the device's pulls over the whole run. Every 10 ms a voice is due; the
// timer tick asking for its frame runs 10 ms late (the clock has seen every pull until then).
// Its frame must not have been pulled yet by then, the lead stays bounded, the rate within
// 0.1 % of nominal.
struct TRunResult {
  double AnchoredAfterS = -1;
  double WorstLateFrames = -1e9;  // > 0: a voice would have started late by that much
  double ShortestLeadFrames = 1e9;
  double LongestLeadFrames = 0;
  double LargestCorrection = 0;
  double ExactUntilS = 0;  // the line kept the nominal rate from its anchor until then
  int Jumps = 0;
  // The mean lead over the second before the stall and over the second after the one that
  // follows it.
  double LeadBeforeStall = 0;
  double LeadAfterStall = 0;
};

TRunResult RunDevice(const TDeviceCase& c) {
  TSimulatedDevice device(c);
  std::vector<TClockTime> pulls;
  const auto at = [&](double seconds) {
    return device.Start +
           std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds));
  };
  for (std::int64_t b = 0;; ++b) {
    pulls.push_back(device.PullTime(b));
    if (pulls.back() > at(c.Seconds + 1)) break;
  }
  const auto pulledBy = [&](TClockTime t) {
    return static_cast<TFrame>(std::upper_bound(pulls.begin(), pulls.end(), t) - pulls.begin()) *
           Block;
  };

  TDeviceClock clock(Rate);
  clock.Start(device.Start);
  TRunResult result;
  std::size_t fed = 0;
  TClockTime anchorTime{};
  double anchorFrame = 0;
  bool exact = true;
  bool stallTold = false;
  double before = 0, after = 0;
  int beforeCount = 0, afterCount = 0;
  for (TClockTime due = device.Start; due < at(c.Seconds); due += 10ms) {
    const TClockTime asked = due + 10ms;
    for (; fed < pulls.size() && pulls[fed] <= asked; ++fed) {
      if (c.StallReported && !stallTold && pulls[fed] >= at(c.StallAtS + c.StallS)) {
        stallTold = true;
        clock.DeviceStalled(pulls[fed]);
      }
      clock.BlockPulled(pulls[fed], static_cast<TFrame>(fed) * Block);
      result.LargestCorrection =
          std::max(result.LargestCorrection, std::abs(clock.RateCorrection()));
    }
    if (!clock.Anchored()) continue;
    const double frame = clock.FrameAt(due);
    if (result.AnchoredAfterS < 0) {
      result.AnchoredAfterS = std::chrono::duration<double>(due - device.Start).count();
      anchorTime = due;
      anchorFrame = frame;
    }
    result.WorstLateFrames =
        std::max(result.WorstLateFrames, static_cast<double>(pulledBy(asked)) - frame);
    const double lead = frame - static_cast<double>(pulledBy(due));
    result.ShortestLeadFrames = std::min(result.ShortestLeadFrames, lead);
    result.LongestLeadFrames = std::max(result.LongestLeadFrames, lead);
    const double sinceStall = std::chrono::duration<double>(due - at(c.StallAtS)).count();
    if (sinceStall >= -1.0 && sinceStall < 0) {
      before += lead;
      ++beforeCount;
    } else if (sinceStall >= 1.0 && sinceStall < 2.0) {
      after += lead;
      ++afterCount;
    }
    const double elapsed = std::chrono::duration<double>(due - anchorTime).count();
    if (exact && std::abs(frame - anchorFrame - elapsed * Rate) > 1e-6) {
      exact = false;
      result.ExactUntilS = std::chrono::duration<double>(due - device.Start).count();
    }
  }
  if (exact) result.ExactUntilS = c.Seconds;
  result.Jumps = clock.Jumps();
  result.LeadBeforeStall = beforeCount ? before / beforeCount : 0;
  result.LeadAfterStall = afterCount ? after / afterCount : 0;
  return result;
}

TEST(DeviceClockTest, AnchorsOnceTheDeviceRunsSteadilyAndStaysExactWithinItsBand) {
  const TDeviceCase cases[] = {
      {"steady from the start", 0, 0, 130, 0, 0},
      {"a 40 ms pause after the prefill", 0, 0.040, 130, 0, 0},
      {"a 120 ms pause, 160 ppm fast", 160, 0.120, 130, 0, 0},
      {"100 ppm slow", -100, 0.040, 130, 0, 0},
  };
  for (const TDeviceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRunResult r = RunDevice(c);
    EXPECT_GT(r.AnchoredAfterS, 0.0);
    EXPECT_LT(r.AnchoredAfterS, c.StartPauseS + 0.2);
    // A two-minute song keeps its distances in frames exactly, from its first hit.
    EXPECT_GE(r.ExactUntilS, 120.0);
    EXPECT_LE(r.WorstLateFrames, 0.0);
    EXPECT_EQ(r.Jumps, 0);
    EXPECT_EQ(r.LargestCorrection, 0.0);
  }
}

TEST(DeviceClockTest, FollowsADriftingDeviceForHoursWithoutAudibleTempoChange) {
  const TDeviceCase cases[] = {
      {"160 ppm fast", 160, 0.040, 3600, 0, 0},
      {"300 ppm slow", -300, 0, 3600, 0, 0},
      {"700 ppm fast", 700, 0, 1800, 0, 0},
  };
  const TDeviceClock::TTuning tuning;
  for (const TDeviceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRunResult r = RunDevice(c);
    // Without following, the drift would have run through the band in minutes.
    EXPECT_LT(r.ExactUntilS, c.Seconds);
    EXPECT_LE(r.WorstLateFrames, 0.0);
    EXPECT_GT(r.ShortestLeadFrames, static_cast<double>(Block));
    EXPECT_LT(r.LongestLeadFrames, static_cast<double>(tuning.Lead + 2 * tuning.Band));
    EXPECT_GT(r.LargestCorrection, 0.0);
    EXPECT_LT(r.LargestCorrection, 0.001);
    EXPECT_EQ(r.Jumps, 0);
  }
}

TEST(DeviceClockTest, AStalledDeviceIsFollowedAtOnce) {
  const TDeviceCase c = {"a 300 ms stall", 0, 0.040, 120, 60, 0.300};
  TRunResult before = RunDevice({"the same without the stall", 0, 0.040, 60, 0, 0});
  const TRunResult r = RunDevice(c);
  EXPECT_EQ(before.Jumps, 0);
  EXPECT_EQ(r.Jumps, 1);
  EXPECT_LE(r.WorstLateFrames, 0.0);
  EXPECT_LT(r.LongestLeadFrames, 300 * 44.1 + 2 * TDeviceClock::TTuning{}.Lead);
}

// A stall too short to jump (40 ms, far inside the jump distance) leaves every later frame
// sounding that much later. Unreported, the line stays where it was (the device's frames keep
// their distances); reported by the device, the line is anchored on it again within a window,
// so that what is timed by our clock (a note's arrival) and what sounds meet as before.
TEST(DeviceClockTest, AStallTheDeviceReportsIsCaughtUpWith) {
  const double stall = 0.040 * Rate;
  const TRunResult unreported = RunDevice({"unreported", 0, 0.040, 10, 5, 0.040, false});
  EXPECT_EQ(unreported.Jumps, 0);
  EXPECT_NEAR(unreported.LeadAfterStall - unreported.LeadBeforeStall, stall, Block);

  const TRunResult reported = RunDevice({"reported", 0, 0.040, 10, 5, 0.040, true});
  EXPECT_EQ(reported.Jumps, 1);
  EXPECT_NEAR(reported.LeadAfterStall, reported.LeadBeforeStall, 64.0);
  EXPECT_LE(reported.WorstLateFrames, 0.0);
}

}  // namespace
