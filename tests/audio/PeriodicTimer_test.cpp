#include "audio/PeriodicTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Blocks until `timer` has ticked `ticks` more times; proves the scheduler has made progress
// without relying on how long anything takes.
void WaitForTicksOfAnotherTimer(int ticks) {
  std::latch done(ticks);
  std::atomic<int> left{ticks};
  TPeriodicTimer other([&](TClockTime) {
    if (left.fetch_sub(1) > 0) done.count_down();
  });
  ASSERT_TRUE(other.Start(1));
  done.wait();
  other.Stop();
}

struct TTick {
  TClockTime Due;
  TClockTime Woke;  // when the callback began
};

// `tick` follows a tick due at `previous` on a grid of `period`: it is due one period later, or
// further on the grid only when the scheduler was a whole period late for the tick in between
// and skipped it, which an overloaded machine may cause.
void ExpectNextTick(const TTick& tick, TClockTime previous, TClock::duration period) {
  const TClockTime expected = previous + period;
  EXPECT_GE(tick.Woke, tick.Due);
  ASSERT_GE(tick.Due, expected);
  EXPECT_EQ((tick.Due - expected) % period, TClock::duration::zero());
  if (tick.Due != expected) {
    EXPECT_GE(tick.Woke - expected, period) << "skipped a tick that was not late";
  }
}

}  // namespace

// Many clocks at once (a step clock and sixteen tuplet clocks); each delivers its ticks on its
// own exact grid.
TEST(PeriodicTimer, DueTimesFormAnExactGridPerTimer) {
  constexpr int kTimers = 17;
  constexpr int kTicks = 12;
  const TClockTime base = TClock::now();
  std::vector<std::vector<TTick>> ticks(kTimers);
  std::latch done(kTimers);
  std::vector<std::unique_ptr<TPeriodicTimer>> timers;
  for (int i = 0; i < kTimers; ++i) {
    timers.push_back(std::make_unique<TPeriodicTimer>([&, i](TClockTime due) {
      auto& mine = ticks[i];
      if (mine.size() == kTicks) return;
      EXPECT_EQ(TPeriodicTimer::CurrentTickTime(), due);
      EXPECT_TRUE(TPeriodicTimer::InTimerCallback());
      mine.push_back({due, TClock::now()});
      if (mine.size() == kTicks) done.count_down();
    }));
    ASSERT_TRUE(timers.back()->Start(2 + i, base));
  }
  done.wait();
  for (auto& timer : timers) timer->Stop();

  for (int i = 0; i < kTimers; ++i) {
    SCOPED_TRACE("period " + std::to_string(2 + i) + " ms");
    TClockTime previous = base;
    for (const TTick& tick : ticks[i]) {
      ExpectNextTick(tick, previous, std::chrono::milliseconds(2 + i));
      previous = tick.Due;
    }
  }
}

TEST(PeriodicTimer, LateTicksAreSkippedNotBurst) {
  constexpr auto kPeriod = 5ms;
  const TClockTime base = TClock::now();
  std::vector<TTick> ticks;
  std::latch done(1);
  TPeriodicTimer timer([&](TClockTime due) {
    ticks.push_back({due, TClock::now()});
    // The first tick overruns into the middle of the fifth period: ticks 2 and 3 are more than a
    // period late by then, tick 4 less.
    if (ticks.size() == 1) {
      while (TClock::now() < base + 4 * kPeriod + kPeriod / 2) std::this_thread::yield();
    }
    if (ticks.size() == 2) done.count_down();
  });
  ASSERT_TRUE(timer.Start(5, base));
  done.wait();
  timer.Stop();

  ASSERT_GE(ticks.size(), 2u);
  ExpectNextTick(ticks[0], base, kPeriod);
  ExpectNextTick(ticks[1], ticks[0].Due, kPeriod);
  EXPECT_GE(ticks[1].Due, base + 4 * kPeriod);
}

TEST(PeriodicTimer, StartIsRefusedForBadPeriodsAndWhileRunning) {
  TPeriodicTimer timer([](TClockTime) {});
  for (int period : {0, -1, -1000}) {
    EXPECT_FALSE(timer.Start(period)) << period;
    EXPECT_FALSE(timer.IsRunning());
  }
  // A base a day away is refused rather than overflowing the grid arithmetic.
  EXPECT_FALSE(timer.Start(10, TClockTime::min()));
  EXPECT_FALSE(timer.Start(10, TClockTime::max()));

  ASSERT_TRUE(timer.Start(1000));
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_FALSE(timer.Start(10));
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
}

TEST(PeriodicTimer, RestartsAfterStopOnANewGrid) {
  constexpr auto kPeriod = 2ms;
  std::mutex mutex;
  std::vector<TTick> ticks;
  TPeriodicTimer timer([&](TClockTime due) {
    std::lock_guard lock(mutex);
    ticks.push_back({due, TClock::now()});
  });
  const auto tickCount = [&] {
    std::lock_guard lock(mutex);
    return ticks.size();
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // The second grid is offset by a fraction of a period, so a tick of the first one shows.
    const TClockTime base = TClock::now() + run * (10ms + 333us);
    const std::size_t before = tickCount();
    ASSERT_TRUE(timer.Start(2, base));
    while (tickCount() < before + 3) std::this_thread::yield();
    timer.Stop();
    std::lock_guard lock(mutex);
    TClockTime previous = base;
    for (std::size_t i = before; i < ticks.size(); ++i) {
      ExpectNextTick(ticks[i], previous, kPeriod);
      previous = ticks[i].Due;
    }
  }
}

// A clock that restarts itself from its own tick (the same pattern following itself in a song)
// continues from that tick with the new period. The period is long so that the exact comparison
// holds even on a loaded machine: a skipped tick would take a 300 ms stall of the timer thread.
TEST(PeriodicTimer, RestartFromOwnCallbackContinuesFromThatTick) {
  constexpr auto kNewPeriod = 300ms;
  std::vector<TClockTime> dues;
  std::latch done(1);
  std::unique_ptr<TPeriodicTimer> timer;
  timer = std::make_unique<TPeriodicTimer>([&](TClockTime due) {
    dues.push_back(due);
    if (dues.size() == 2) {
      timer->Stop();
      EXPECT_TRUE(timer->Start(kNewPeriod.count()));
    }
    if (dues.size() == 3) done.count_down();
  });
  ASSERT_TRUE(timer->Start(3));
  done.wait();
  timer->Stop();
  ASSERT_GE(dues.size(), 3u);
  EXPECT_EQ(dues[2], dues[1] + kNewPeriod);
}

TEST(PeriodicTimer, OutsideCallbacksCurrentTickTimeIsNow) {
  const TClockTime before = TClock::now();
  const TClockTime current = TPeriodicTimer::CurrentTickTime();
  const TClockTime after = TClock::now();
  EXPECT_LE(before, current);
  EXPECT_LE(current, after);
  EXPECT_FALSE(TPeriodicTimer::InTimerCallback());
}

TEST(PeriodicTimer, StopFromOwnCallbackEndsTicking) {
  std::atomic<int> count{0};
  std::atomic<bool> runningAfterStop{true};
  std::unique_ptr<TPeriodicTimer> timer;
  timer = std::make_unique<TPeriodicTimer>([&](TClockTime) {
    if (count.fetch_add(1) + 1 == 3) {
      timer->Stop();  // returns at once: waiting for itself would hang
      runningAfterStop = timer->IsRunning();
    }
  });
  ASSERT_TRUE(timer->Start(1));
  while (count.load() < 3) std::this_thread::yield();
  WaitForTicksOfAnotherTimer(20);
  EXPECT_EQ(count.load(), 3);
  EXPECT_FALSE(runningAfterStop.load());
}

TEST(PeriodicTimer, StopFromAnotherThreadWaitsForTheRunningCallback) {
  std::latch entered(1);
  std::latch release(1);
  std::atomic<int> count{0};
  std::atomic<bool> callbackReturned{false};
  TPeriodicTimer timer([&](TClockTime) {
    if (count.fetch_add(1) == 0) {
      entered.count_down();
      release.wait();
      callbackReturned = true;
    }
  });
  ASSERT_TRUE(timer.Start(1));
  entered.wait();

  bool returnedBeforeCallback = true;
  std::thread stopper([&] {
    timer.Stop();
    returnedBeforeCallback = !callbackReturned.load();
  });
  // Stop marks the timer stopped before it waits; release the callback only then, so a Stop
  // that did not wait would be caught returning while the callback still blocks.
  while (timer.IsRunning()) std::this_thread::yield();
  release.count_down();
  stopper.join();
  EXPECT_FALSE(returnedBeforeCallback);

  // No callback starts after Stop has returned.
  const int stoppedAt = count.load();
  WaitForTicksOfAnotherTimer(20);
  EXPECT_EQ(count.load(), stoppedAt);
}

// A tick that starts a timer (the next pattern of a song, a tuplet) hands it its own due time,
// so the new timer's grid continues the old one without a gap.
TEST(PeriodicTimer, TimerStartedInsideATickContinuesItsGrid) {
  std::promise<TTick> innerFirst;
  TClockTime outerDue{};
  std::atomic<bool> reported{false};
  TPeriodicTimer inner([&](TClockTime due) {
    if (!reported.exchange(true)) innerFirst.set_value({due, TClock::now()});
  });
  std::atomic<int> outerTicks{0};
  TPeriodicTimer outer([&](TClockTime due) {
    if (outerTicks.fetch_add(1) == 1) {
      outerDue = due;
      EXPECT_TRUE(inner.Start(7));
    }
  });
  ASSERT_TRUE(outer.Start(3));
  const TTick tick = innerFirst.get_future().get();
  outer.Stop();
  inner.Stop();
  ExpectNextTick(tick, outerDue, 7ms);
}

// Two clocks due at the same moment, each of whose callbacks stops (or destroys) the other. It
// must not deadlock, and the clock stopped first never ticks afterwards.
TEST(PeriodicTimer, CallbacksStoppingOrDestroyingEachOtherDoNotDeadlock) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "stop");
    std::unique_ptr<TPeriodicTimer> timers[2];
    std::atomic<int> ticks{0};
    std::promise<void> done;
    std::atomic<bool> doneSet{false};
    std::atomic<bool> started{false};
    for (int i = 0; i < 2; ++i) {
      timers[i] = std::make_unique<TPeriodicTimer>([&, i](TClockTime) {
        ticks.fetch_add(1);
        auto& other = timers[1 - i];
        if (other) {
          if (destroy) {
            other.reset();
          } else {
            other->Stop();
          }
        }
        timers[i]->Stop();
        if (!doneSet.exchange(true)) done.set_value();
      });
    }
    // Both start inside one tick of a third timer: no other callback runs until it returns, so
    // both are running, due at the same moment, before either can tick. (Started from this
    // thread, timer 0 could tick and stop a timer 1 not yet started, which then starts.)
    std::atomic<bool> bothStarted{false};
    TPeriodicTimer starter([&](TClockTime) {
      if (started.exchange(true)) return;
      bothStarted = timers[0]->Start(2) && timers[1]->Start(2);
      if (!bothStarted && !doneSet.exchange(true)) done.set_value();
    });
    ASSERT_TRUE(starter.Start(1));
    if (done.get_future().wait_for(60s) != std::future_status::ready) {
      std::fprintf(stderr, "timers stopping each other deadlocked\n");
      std::_Exit(1);  // the hung timer thread cannot be joined
    }
    starter.Stop();
    ASSERT_TRUE(bothStarted);
    WaitForTicksOfAnotherTimer(5);
    EXPECT_EQ(ticks.load(), 1);
    if (destroy) {
      EXPECT_NE(timers[0] == nullptr, timers[1] == nullptr);
    } else {
      EXPECT_FALSE(timers[0]->IsRunning());
      EXPECT_FALSE(timers[1]->IsRunning());
    }
  }
}

// Whatever the handler captured is released by the time the destructor returns, even when the
// destructor ran while a callback was still on the timer thread.
TEST(PeriodicTimer, DestructorReleasesTheHandlerBeforeReturning) {
  std::latch entered(1);
  std::latch release(1);
  std::atomic<bool> first{true};
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  auto timer = std::make_unique<TPeriodicTimer>([&, token](TClockTime) {
    if (first.exchange(false)) {
      entered.count_down();
      release.wait();
    }
  });
  token.reset();
  ASSERT_TRUE(timer->Start(1));
  entered.wait();
  release.count_down();
  timer.reset();
  EXPECT_TRUE(watch.expired());
}
