/*
 * Keeps the step clock's latest reported step, due time and period under a mutex, and places notes
 * by rounding their heard time to the nearest step on that line. Start resets the line; StepDue
 * updates it and, with a count-in, fixes the moment from which placing begins.
 */
#include "model/LiveRecorder.h"

#include <chrono>
#include <cmath>

#include "engine/AudioEngine.h"

void TLiveRecorder::Start(bool countIn) {
  std::lock_guard lock(Mutex);
  Current.reset();
  CountIn = countIn;
  PlacingFrom.reset();
}

void TLiveRecorder::StepDue(int step, TClockTime due, TClock::duration period, int stepCount) {
  // Guards the division by period and the modulo by stepCount in Nearest.
  if (stepCount < 1 || period <= TClock::duration::zero()) return;
  std::lock_guard lock(Mutex);
  Current = TLine{due, step, period, stepCount};
  // The count-in is the pass that begins at the first step 0; placing starts half a step before
  // the next pass, where notes begin to round to its step 0.
  if (CountIn && !PlacingFrom && step == 0) PlacingFrom = due + stepCount * period - period / 2;
}

TClockTime TLiveRecorder::HeardAt(const TMidiNoteIn& note) {
  const TAudioEngine& engine = TAudioEngine::Instance();
  if (note.Frame) {
    if (const std::optional<TClockTime> due = engine.DueTimeHeardAtJackFrame(*note.Frame))
      return *due;
  }
  // Subtracts the output latency measured at the arrival moment.
  return note.Arrived - (engine.OutputTime(note.Arrived) - note.Arrived);
}

TLiveRecorder::TPlacement TLiveRecorder::Nearest(TClockTime heard, TClockTime due, int step,
                                                 TClock::duration period, int stepCount) {
  using TNs = std::chrono::duration<double, std::nano>;
  // Example: step 15 due at D, heard 0.6 periods later: position 15.6, nearest 16, offset -0.4,
  // step 16 % 16 = 0.
  const double steps = TNs(heard - due).count() / TNs(period).count();
  const double position = step + steps;
  const double nearest = std::floor(position + 0.5);
  TPlacement placement;
  placement.Offset = position - nearest;
  const auto wrapped = static_cast<long long>(nearest) % stepCount;
  // The C++ remainder keeps the sign, so a note just before step 0 (nearest -1) needs stepCount
  // added to land on the last step.
  placement.Step = static_cast<int>(wrapped < 0 ? wrapped + stepCount : wrapped);
  return placement;
}

std::optional<TLiveRecorder::TPlacement> TLiveRecorder::Place(TClockTime arrived,
                                                              TClock::duration latency) const {
  std::lock_guard lock(Mutex);
  if (!Current) return std::nullopt;
  const TClockTime heard = arrived - latency;
  // Notes heard during the counted-in pass, or before its first step 0 is reported, are not
  // placed.
  if (CountIn && (!PlacingFrom || heard < *PlacingFrom)) return std::nullopt;
  return Nearest(heard, Current->Due, Current->Step, Current->Period, Current->StepCount);
}

std::optional<TLiveRecorder::TLine> TLiveRecorder::Line() const {
  std::lock_guard lock(Mutex);
  return Current;
}

bool TLiveRecorder::CountingIn(TClockTime due) const {
  std::lock_guard lock(Mutex);
  return CountIn && (!PlacingFrom || due < *PlacingFrom);
}
