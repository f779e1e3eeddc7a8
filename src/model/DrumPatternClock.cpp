// The pattern's step clock: one tick per step on a whole-millisecond grid, the first one at
// once on the starting thread, the others on the timer thread.
//
// Timing: every hit a tick plays carries the tick's due time, not the moment the tick ran, and
// the engine starts the sound at that time plus its constant latency. A late wake-up therefore
// costs nothing audible. The first tick of a start is due at TPeriodicTimer::CurrentTickTime():
// inside another clock's tick (the song starting its next pattern) that is the finishing tick's
// due time, so the next pattern continues the grid without a gap; elsewhere it is now. The timer
// is started on the same base.
//
// Threads: ClockMutex guards the running state and is held only for a few instructions. A stop
// from another thread waits for a running tick (timer tick or first tick) to return; a stop
// from inside the tick itself does not wait. Hits are read under each track's hit lock, so
// editing during playback never meets a half-read step.
#include <algorithm>
#include <cmath>

#include "audio/DrumInstrument.h"
#include "model/DrumPattern.h"
#include "model/HitObserver.h"

int TDrumPattern::ClockPeriodFor(int tempo, int beatType) {
  if (tempo < 1 || beatType < 1) return 0;
  const double stepMs = (60000.0 / tempo) * (4.0 / beatType);
  // The default floating-point rounding mode rounds halves to even.
  return static_cast<int>(std::nearbyint(stepMs));
}

void TDrumPattern::StartClock(int repeats, bool resume) {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(ClockMutex);
    if (Playing) return;
    Playing = true;
    generation = ++ClockGeneration;
  }
  if (repeats != -1) {
    RepeatsToPlay = repeats;
    // Resuming after a completed pass (stopped in its finishing slot) starts a new pass rather
    // than counting past the target and never finishing.
    if (repeats <= RepeatsPlayed) RepeatsPlayed = 0;
  }
  if (!resume) {
    Position = 0;
    RepeatsPlayed = 0;
  }
  // A restart (tempo change) during the finishing slot keeps finishing: its first tick ends the
  // run instead of starting an extra pass that would never end.
  Finished = RepeatsToPlay > 0 && RepeatsPlayed >= RepeatsToPlay;

  const TClockTime due = TPeriodicTimer::CurrentTickTime();
  Tick(due, generation);

  auto timer = std::make_unique<TPeriodicTimer>(
      [this, generation](TClockTime tickDue) { Tick(tickDue, generation); });
  std::lock_guard lock(ClockMutex);
  // The first tick may have finished the run, or a handler may have stopped (or restarted) it.
  if (!Playing || ClockGeneration != generation) return;
  if (timer->Start(ClockPeriod(), due)) {
    Timer = std::move(timer);
  } else {
    Playing = false;
  }
}

bool TDrumPattern::StopClock() {
  std::unique_ptr<TPeriodicTimer> timer;
  bool stopped = false;
  {
    std::lock_guard lock(ClockMutex);
    if (Playing) {
      Playing = false;
      timer = std::move(Timer);
      stopped = true;
    }
  }
  // Destroying the timer waits for its running callback, except from inside that callback.
  timer.reset();
  // A first tick runs outside the timer: wait for it too, but never for the caller's own.
  {
    std::unique_lock lock(ClockMutex);
    const std::thread::id self = std::this_thread::get_id();
    TickDone.wait(lock, [this, self] {
      return std::all_of(TickThreads.begin(), TickThreads.end(),
                         [self](std::thread::id id) { return id == self; });
    });
  }
  if (stopped) {
    for (int t = 0; t < TrackCount; ++t) Tracks[t]->StopTuplet();
  }
  return stopped;
}

void TDrumPattern::ClockTick() {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(ClockMutex);
    generation = ClockGeneration;
  }
  Tick(TPeriodicTimer::CurrentTickTime(), generation);
}

bool TDrumPattern::IsRun(std::uint64_t generation) {
  std::lock_guard lock(ClockMutex);
  return Playing && ClockGeneration == generation;
}

void TDrumPattern::EndTick() {
  std::lock_guard lock(ClockMutex);
  const auto it = std::find(TickThreads.begin(), TickThreads.end(), std::this_thread::get_id());
  if (it != TickThreads.end()) TickThreads.erase(it);
  // Notified under the lock: once a waiter sees the tick gone it may destroy the pattern.
  TickDone.notify_all();
}

void TDrumPattern::Tick(TClockTime due, std::uint64_t generation) {
  {
    std::lock_guard lock(ClockMutex);
    // Dropped: the previous tick still runs, or this tick belongs to a run that has ended.
    if (InTick || !Playing || ClockGeneration != generation) return;
    InTick = true;
    TickThreads.push_back(std::this_thread::get_id());
  }
  DoStep();
  // A handler of OnStep may have stopped the clock.
  if (!IsRun(generation)) {
    InTick = false;
    EndTick();
    return;
  }

  if (Finished) {
    // This tick takes the slot after the last step and plays nothing; a handler of OnFinished
    // may start the next pattern in it. When another thread stopped the clock first, the run
    // did not finish: that thread owns what happens next (a tempo change restarts it, and the
    // restart finishes at once).
    const bool stopped = StopClock();
    if (stopped) {
      Finished = false;
      RepeatsPlayed = 0;
    }
    // The guard is down before OnFinished, so its handler may start this pattern again (a
    // looped song of one entry); the tick still counts as running until it returns.
    InTick = false;
    if (stopped) DoFinished();
    EndTick();
    return;
  }

  int step = Position;
  const int observed = step;
  if (step < 0 || step >= StepCount()) step = 0;
  OnTick(*this, step, due);
  {
    std::lock_guard tracks(TrackListMutex);
    for (int t = 0; t < TrackCount; ++t) PlayStepAt(t, step, due);
  }

  const int next = step == StepCount() - 1 ? 0 : step + 1;
  // SetPosition on the user-interface thread may have moved the cursor during this tick; the
  // clock then continues from there and the pass is not counted.
  int expected = observed;
  if (Position.compare_exchange_strong(expected, next) && next == 0) {
    const int played = RepeatsPlayed + 1;
    RepeatsPlayed = played;
    if (RepeatsToPlay > 0 && played >= RepeatsToPlay) Finished = true;
  }
  InTick = false;
  EndTick();
}

int TDrumPattern::PlayStep(int track, int step) {
  return PlayStepAt(track, step, TPeriodicTimer::CurrentTickTime());
}

int TDrumPattern::PlayStepAt(int track, int step, TClockTime due) {
  if (!ValidTrack(track) || step < 0 || step >= TDrumTrack::MaxSteps) return -1;
  TDrumTrack& row = *Tracks[track];
  std::lock_guard lock(row.HitMutex);
  const TDrumHit* hit = row.Hits[step].get();
  const TDrumInstrument* instrument = row.Instrument;
  if (!instrument || !hit) return -1;
  if (hit->TupletStart != -1) return 0;  // a continuation slot: its head plays the tuplet
  if (hit->IsTuplet()) {
    row.StartTupletLocked(step, Tempo, BeatType, due);
  } else {
    THitObserver::Notify(*instrument, hit->Velocities[0], due);
    // A hit that cannot sound (no sample, no free voice) is skipped; the clock goes on.
    instrument->PlayHit(hit->Velocities[0], due);
  }
  return 0;
}
