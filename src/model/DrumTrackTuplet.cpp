// The track's tuplet clock: sub-hit 0 sounds with the head's step, the others follow one tuplet
// period apart on a timer of their own, independent of the step clock.
//
// Threads: tuplets start from a step tick (on the timer thread, or on the thread that started
// the step clock for its first tick) and tick on the timer thread; the user-interface thread
// stops them when it removes a tuplet. TupletMutex guards the running state and is never held
// while waiting, so a tick and a stop can meet in any order.
#include <cstdint>
#include <utility>

#include "audio/DrumInstrument.h"
#include "model/DrumPattern.h"
#include "model/DrumTrack.h"
#include "model/HitObserver.h"

int TDrumTrack::TupletPeriod(int clockPeriod, int patternLength, int numHits) {
  if (clockPeriod < 1 || patternLength < 1 || numHits < 1) return 0;
  // Exact rational rounding: a tuplet period is never off by the float error of a division.
  const std::int64_t span = static_cast<std::int64_t>(clockPeriod) * patternLength;
  std::int64_t quotient = span / numHits;
  const std::int64_t twiceRemainder = 2 * (span % numHits);
  if (twiceRemainder > numHits || (twiceRemainder == numHits && quotient % 2 != 0)) ++quotient;
  return static_cast<int>(quotient);
}

void TDrumTrack::StartTuplet(int step, int tempo, int beatType) {
  std::lock_guard lock(HitMutex);
  StartTupletLocked(step, tempo, beatType, TPeriodicTimer::CurrentTickTime());
}

void TDrumTrack::StartTupletLocked(int step, int tempo, int beatType, TClockTime due) {
  if (step < 0 || step >= StepCount) return;
  const TDrumHit* head = Hits[step].get();
  if (!head || !head->IsTuplet() || head->TupletStart != -1) return;
  const int period = TupletPeriod(TDrumPattern::ClockPeriodFor(tempo, beatType),
                                  head->PatternLength, head->NumHits);
  if (period < 1) return;
  {
    std::lock_guard lock(TupletMutex);
    if (TupletPlaying) return;  // the previous tuplet still sounds: this one is dropped
    TupletPlaying = true;
    TupletHitIndex = 0;
    TupletStep = step;
    // The ticks play from this copy, so they need no hit lock.
    TupletNumHits = head->NumHits;
    TupletVelocities = head->Velocities;
  }
  TupletTickAt(due);

  auto timer =
      std::make_unique<TPeriodicTimer>([this](TClockTime tickDue) { TupletTickAt(tickDue); });
  std::lock_guard lock(TupletMutex);
  // Sub-hit 0 may have been the last one (a single hit spread over several steps).
  if (!TupletPlaying) return;
  // Same base as sub-hit 0: sub-hit k is due exactly k periods after the step.
  if (timer->Start(period, due)) {
    TupletTimer = std::move(timer);
  } else {
    TupletPlaying = false;
  }
}

void TDrumTrack::StopTuplet() {
  std::unique_ptr<TPeriodicTimer> timer;
  bool stopped = false;
  {
    std::lock_guard lock(TupletMutex);
    if (TupletPlaying) {
      TupletPlaying = false;
      timer = std::move(TupletTimer);
      stopped = true;
    }
  }
  // Destroying the timer waits for its running callback, except from inside that callback.
  timer.reset();
  std::unique_lock lock(TupletMutex);
  TupletTickDone.wait(
      lock, [this] { return !InTupletTick || TupletTickThread == std::this_thread::get_id(); });
  if (stopped) {
    TupletHitIndex = 0;
    TupletStep = 0;
  }
}

void TDrumTrack::TupletTick() {
  TupletTickAt(TPeriodicTimer::CurrentTickTime());
}

void TDrumTrack::TupletTickAt(TClockTime due) {
  {
    std::lock_guard lock(TupletMutex);
    if (InTupletTick || !TupletPlaying) return;
    InTupletTick = true;
    TupletTickThread = std::this_thread::get_id();
  }
  const int index = TupletHitIndex;
  if (Instrument && index >= 0 && index < TDrumHit::MaxNumHits) {
    const int velocity = TupletVelocities[static_cast<std::size_t>(index)];
    THitObserver::Notify(*Instrument, velocity, due);
    Instrument->PlayHit(velocity, due);
  }
  if (index >= TupletNumHits - 1) {
    StopTuplet();
  } else {
    TupletHitIndex = index + 1;
  }
  std::lock_guard lock(TupletMutex);
  InTupletTick = false;
  TupletTickThread = {};
  // Notified under the lock: once a waiter sees the tick gone it may destroy the track.
  TupletTickDone.notify_all();
}
