#include "model/LiveRecorder.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto Period = std::chrono::duration_cast<TClock::duration>(125ms);
const TClockTime T0 = TClockTime(100s);

TClock::duration Steps(double steps) {
  return std::chrono::duration_cast<TClock::duration>(steps *
                                                      std::chrono::duration<double>(Period));
}

// Nearest step of a 16-step pattern whose step `Anchor` is due at T0, for a moment `Steps` steps
// from T0: rounding both ways, the wrap at either end of a pass, and passes far away.
TEST(LiveRecorderTest, NearestStepRoundsAndWrapsAroundThePass) {
  struct TCase {
    int Anchor;
    double Steps;
    int Step;
    double Offset;
  };
  const TCase cases[] = {
      {4, 0.0, 4, 0.0},     {4, 0.48, 4, 0.48},  {4, 0.52, 5, -0.48},
      {4, -0.48, 4, -0.48}, {4, -0.52, 3, 0.48}, {0, -0.24, 0, -0.24},  // before the loop start
      {4, 11.6, 0, -0.4},                                               // last half-step
      {15, 0.3, 15, 0.3},   {2, -3.0, 15, 0.0},  {0, 163.0, 3, 0.0},    // ten passes on
      {0, -160.9, 15, 0.1},
  };
  for (const TCase& c : cases) {
    const TLiveRecorder::TPlacement at =
        TLiveRecorder::Nearest(T0 + Steps(c.Steps), T0, c.Anchor, Period, 16);
    EXPECT_EQ(at.Step, c.Step) << c.Anchor << " " << c.Steps;
    EXPECT_NEAR(at.Offset, c.Offset, 1e-6) << c.Anchor << " " << c.Steps;
  }
}

// A note is placed where the player heard it: its arrival minus the output latency. With 100 ms
// of latency, a note arriving 0.8 steps after step 5 was due was played to step 5's sound.
TEST(LiveRecorderTest, PlacesWhatThePlayerHeard) {
  TLiveRecorder recorder;
  recorder.Start(false);
  EXPECT_FALSE(recorder.Place(T0, 0ms).has_value()) << "no time line yet";
  recorder.StepDue(3, T0 + 3 * Period, Period, 16);

  const TClockTime arrived = T0 + 5 * Period + 100ms;
  const auto heard = recorder.Place(arrived, 100ms);
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->Step, 5);
  EXPECT_NEAR(heard->Offset, 0.0, 1e-6);
  const auto uncorrected = recorder.Place(arrived, 0ms);
  ASSERT_TRUE(uncorrected.has_value());
  EXPECT_EQ(uncorrected->Step, 6);

  // A restarted clock (a new tempo) moves the line: the latest step reported counts.
  recorder.StepDue(8, T0 + 2 * Period, Period / 2, 16);
  const auto moved = recorder.Place(T0 + 2 * Period + Period, 0ms);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->Step, 10);
}

// With a count-in, the first pass from the first step 0 is counted, not recorded; the second
// pass begins where notes start to round to its step 0.
TEST(LiveRecorderTest, CountInPassPlacesNothing) {
  TLiveRecorder recorder;
  recorder.Start(true);
  EXPECT_TRUE(recorder.CountingIn(T0));
  recorder.StepDue(0, T0, Period, 16);
  const TClockTime nextPass = T0 + 16 * Period;
  struct TCase {
    TClockTime Heard;
    bool Placed;
  };
  const TCase cases[] = {
      {T0, false},
      {T0 + 8 * Period, false},
      {nextPass - Steps(0.52), false},  // rounds to step 15 of the count-in
      {nextPass - Steps(0.48), true},   // rounds to step 0 of the first recorded pass
      {nextPass + 3 * Period, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(recorder.Place(c.Heard, 0ms).has_value(), c.Placed)
        << (c.Heard - T0).count() / 1e6 << " ms";
  }
  EXPECT_TRUE(recorder.CountingIn(T0 + 15 * Period));
  EXPECT_FALSE(recorder.CountingIn(nextPass));

  // A new pass without a count-in places at once and counts nothing in.
  recorder.Start(false);
  recorder.StepDue(0, nextPass, Period, 16);
  EXPECT_TRUE(recorder.Place(nextPass, 0ms).has_value());
  EXPECT_FALSE(recorder.CountingIn(nextPass));
}

}  // namespace
