// Measures how late the periodic timer's callbacks start after their due times, on this system
// as it is (no benchmark library needed, so it runs wherever Ruxbeat is built, Wine included):
//   timer-accuracy [SECONDS]
// For periods of 1, 2 and 5 ms it prints the median, 99th percentile and largest lateness in
// microseconds, and how many ticks were skipped for coming a whole period late.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/PeriodicTimer.h"

namespace {

struct TResult {
  double Median = 0, P99 = 0, Max = 0;
  long Ticks = 0, Expected = 0;
};

TResult Measure(int periodMs, double seconds) {
  std::mutex mutex;
  std::vector<double> lateUs;
  lateUs.reserve(static_cast<std::size_t>(seconds * 1000 / periodMs) + 16);
  TPeriodicTimer timer([&](TClockTime due) {
    const double late = std::chrono::duration<double, std::micro>(TClock::now() - due).count();
    std::lock_guard lock(mutex);
    lateUs.push_back(late);
  });
  timer.Start(periodMs);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  timer.Stop();
  std::lock_guard lock(mutex);
  TResult result;
  result.Ticks = static_cast<long>(lateUs.size());
  result.Expected = static_cast<long>(seconds * 1000 / periodMs);
  if (lateUs.empty()) return result;
  std::sort(lateUs.begin(), lateUs.end());
  result.Median = lateUs[lateUs.size() / 2];
  result.P99 = lateUs[std::min(lateUs.size() - 1, lateUs.size() * 99 / 100)];
  result.Max = lateUs.back();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: timer-accuracy [SECONDS]\n");
    return 2;
  }
  std::printf("period  ticks/expected  median_us  p99_us  max_us\n");
  for (int period : {1, 2, 5}) {
    const TResult r = Measure(period, seconds);
    std::printf("%4d ms  %6ld/%-6ld  %9.0f  %6.0f  %6.0f\n", period, r.Ticks, r.Expected, r.Median,
                r.P99, r.Max);
  }
  return 0;
}
