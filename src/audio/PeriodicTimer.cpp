// One scheduler thread serves every periodic timer of the process.
//
// Why one thread and not one per timer: a tick does very little (a few PlayHit calls that only
// queue a voice start stamped with the tick's due time), so one thread keeps up with the step
// clock, sixteen tuplet clocks and anything else at once, and a slow tick only shifts when the
// others are delivered, not when they sound. In exchange:
// - Callbacks of different timers never run concurrently: they are serialized on the scheduler
//   thread, so the playback code needs no lock between its clocks. (A callback may still run
//   concurrently with code on other threads, e.g. a first tick called directly on the UI thread.)
// - Starting a timer from a tick creates no thread, so a tuplet clock started in a step tick
//   costs a vector insert, not a thread start.
// - Stopping or destroying another timer from a callback never waits: that timer's callback
//   cannot be running at the same time, so timers stopping each other cannot deadlock.
//
// The thread is created on the first Start and lives for the rest of the process; it sleeps
// (TTimerWait) while no timer runs.
#include "audio/PeriodicTimer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/TimerPlatform.h"
#include "audio/TimerWait.h"

struct TPeriodicTimer::TImpl {
  explicit TImpl(THandler handler) : Handler(std::move(handler)) {}

  // Set before the first Start and cleared by the destructor only while no callback of this
  // timer runs, so the scheduler may call it without holding the lock.
  THandler Handler;

  // The rest is guarded by the scheduler's mutex.
  bool Running = false;
  bool InCallback = false;
  // Bumped by every Start, so a restart from inside a callback is not advanced afterwards.
  std::uint64_t Generation = 0;
  TClock::duration Period{};
  TClockTime Base{};
  std::int64_t NextTick = 1;  // tick k is due at Base + k x Period

  TClockTime NextDue() const { return Base + NextTick * Period; }
};

namespace {

thread_local bool tInCallback = false;
thread_local TClockTime tCurrentDue{};

// Starting a timer with a base further than this from now is refused: it keeps the grid
// arithmetic far from overflow and is never what a caller means.
constexpr auto kMaxBaseDistance = std::chrono::hours(24);

}  // namespace

class TPeriodicTimer::TScheduler {
 public:
  static TScheduler& Instance() {
    // Never destroyed: timers that are static objects may still stop during static destruction.
    static TScheduler* instance = new TScheduler;
    return *instance;
  }

  bool Start(const std::shared_ptr<TPeriodicTimer::TImpl>& impl, int periodMs, TClockTime base) {
    std::lock_guard lock(Mutex);
    if (impl->Running) return false;
    if (!Thread.joinable()) {
      try {
        Thread = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    impl->Running = true;
    ++impl->Generation;
    impl->Period = std::chrono::milliseconds(periodMs);
    impl->Base = base;
    impl->NextTick = 1;
    if (Active.empty()) TTimerPlatform::FineResolution(true);
    Active.push_back(impl);
    Wake.Wake();
    return true;
  }

  void Stop(TPeriodicTimer::TImpl* impl) {
    std::unique_lock lock(Mutex);
    if (impl->Running) {
      impl->Running = false;
      std::erase_if(Active, [impl](const auto& p) { return p.get() == impl; });
      if (Active.empty()) TTimerPlatform::FineResolution(false);
    }
    // On the scheduler thread the running callback is either this timer's own (the caller) or
    // another's, so there is nothing to wait for, and waiting could only deadlock.
    if (std::this_thread::get_id() == Thread.get_id()) return;
    CallbackDone.wait(lock, [impl] { return !impl->InCallback; });
  }

  bool IsRunning(const TPeriodicTimer::TImpl* impl) {
    std::lock_guard lock(Mutex);
    return impl->Running;
  }

  // Hands the handler of a stopped timer back to its owner for destruction, unless its
  // callback is running (the owner destroys the timer from inside that callback).
  TPeriodicTimer::THandler ReleaseHandler(TPeriodicTimer::TImpl* impl) {
    std::lock_guard lock(Mutex);
    if (impl->InCallback) return {};
    return std::exchange(impl->Handler, {});
  }

 private:
  TScheduler() = default;

  void Run() {
    TTimerPlatform::PrepareTimerThread();
    std::unique_lock lock(Mutex);
    for (;;) {
      if (Active.empty()) {
        Wake.WaitUntil(lock, std::nullopt);
        continue;
      }
      auto next = std::min_element(Active.begin(), Active.end(), [](const auto& a, const auto& b) {
        return a->NextDue() < b->NextDue();
      });
      TClockTime due = (*next)->NextDue();
      const TClockTime now = TClock::now();
      if (now < due) {
        Wake.WaitUntil(lock, due);
        continue;
      }
      // Held across the callback: the owner may destroy the timer from inside it.
      std::shared_ptr<TPeriodicTimer::TImpl> impl = *next;
      // Late by a whole period or more (overloaded machine, or a long callback): skip to the
      // latest tick already due instead of delivering the missed ones in a burst. Each tick
      // schedules sound at its due time, so a burst would only play stale hits on top of each
      // other; skipping keeps the grid and loses just the ticks that could no longer sound.
      if (now - due >= impl->Period) {
        impl->NextTick = (now - impl->Base) / impl->Period;
        due = impl->NextDue();
      }
      impl->InCallback = true;
      const std::uint64_t generation = impl->Generation;
      lock.unlock();

      tInCallback = true;
      tCurrentDue = due;
      try {
        impl->Handler(due);
      } catch (...) {
        // A failing tick must not take the timer thread, and with it every clock, down.
      }
      tInCallback = false;

      lock.lock();
      impl->InCallback = false;
      if (impl->Running && impl->Generation == generation) ++impl->NextTick;
      CallbackDone.notify_all();
      // The last reference may go here (the owner was destroyed from inside this callback);
      // drop it unlocked, since the handler's captures may stop other timers as they die.
      lock.unlock();
      impl.reset();
      lock.lock();
    }
  }

  std::mutex Mutex;
  TTimerWait Wake;
  std::condition_variable CallbackDone;
  std::vector<std::shared_ptr<TPeriodicTimer::TImpl>> Active;
  std::thread Thread;
};

TPeriodicTimer::TPeriodicTimer(THandler handler)
    : Impl(std::make_shared<TImpl>(std::move(handler))) {}

TPeriodicTimer::~TPeriodicTimer() {
  TScheduler& scheduler = TScheduler::Instance();
  scheduler.Stop(Impl.get());
  // Destroy the handler here rather than on the scheduler thread whenever possible, so whatever
  // it captured dies on the owner's thread before the destructor returns.
  THandler handler = scheduler.ReleaseHandler(Impl.get());
}

bool TPeriodicTimer::Start(int periodMs, std::optional<TClockTime> base) {
  if (periodMs < 1 || !Impl->Handler) return false;
  const TClockTime origin = base.value_or(CurrentTickTime());
  const TClockTime now = TClock::now();
  if (origin < now - kMaxBaseDistance || origin > now + kMaxBaseDistance) return false;
  return TScheduler::Instance().Start(Impl, periodMs, origin);
}

void TPeriodicTimer::Stop() {
  TScheduler::Instance().Stop(Impl.get());
}

bool TPeriodicTimer::IsRunning() const {
  return TScheduler::Instance().IsRunning(Impl.get());
}

TClockTime TPeriodicTimer::CurrentTickTime() {
  return tInCallback ? tCurrentDue : TClock::now();
}

bool TPeriodicTimer::InTimerCallback() {
  return tInCallback;
}
