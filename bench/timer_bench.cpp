// Wake lateness of the periodic timer: how long after its due time a callback begins. Sound is
// scheduled from the due time, so lateness only has to stay well under the output latency (a
// few milliseconds). Reported as median, p99 and max in microseconds, with the machine idle and
// with every other core spinning, for one clock and for a step clock plus sixteen tuplet clocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/PeriodicTimer.h"

namespace {

class TBusyCores {
 public:
  explicit TBusyCores(bool enabled) {
    if (!enabled) return;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency() - 1);
    for (unsigned i = 0; i < count; ++i) {
      Threads.emplace_back([this] {
        while (!Quit.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~TBusyCores() {
    Quit = true;
    for (auto& thread : Threads) thread.join();
  }

 private:
  std::atomic<bool> Quit{false};
  std::vector<std::thread> Threads;
};

void BM_TimerWakeLateness(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  const int timerCount = static_cast<int>(state.range(1));
  constexpr int kTicksPerTimer = 100;
  TBusyCores cores(busy);

  std::mutex mutex;
  std::vector<double> lateUs;
  for (auto _ : state) {
    std::latch done(timerCount);
    std::vector<std::unique_ptr<TPeriodicTimer>> timers;
    std::vector<int> ticks(timerCount, 0);
    for (int i = 0; i < timerCount; ++i) {
      timers.push_back(std::make_unique<TPeriodicTimer>([&, i](TClockTime due) {
        const auto late = TClock::now() - due;
        if (ticks[i] == kTicksPerTimer) return;
        {
          std::lock_guard lock(mutex);
          lateUs.push_back(std::chrono::duration<double, std::micro>(late).count());
        }
        if (++ticks[i] == kTicksPerTimer) done.count_down();
      }));
    }
    // A step clock of 2 ms and tuplet clocks of 1 to 3 ms, all on one grid as in playback.
    const TClockTime base = TClock::now();
    for (int i = 0; i < timerCount; ++i) timers[i]->Start(i == 0 ? 2 : 1 + i % 3, base);
    done.wait();
    for (auto& timer : timers) timer->Stop();
  }

  std::sort(lateUs.begin(), lateUs.end());
  const auto at = [&](double q) {
    return lateUs.empty() ? 0.0 : lateUs[static_cast<std::size_t>(q * (lateUs.size() - 1))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = at(1.0);
  state.counters["ticks"] = static_cast<double>(lateUs.size());
}

}  // namespace

BENCHMARK(BM_TimerWakeLateness)
    ->ArgNames({"busy", "timers"})
    ->ArgsProduct({{0, 1}, {1, 17}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
