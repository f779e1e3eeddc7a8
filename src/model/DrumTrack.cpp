#include "model/DrumTrack.h"

#include <algorithm>

TDrumTrack::~TDrumTrack() {
  StopTuplet();
  SetStepCount(0);
  Instrument = nullptr;
}

void TDrumTrack::FreeSlots(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, MaxSteps - 1);
  for (int s = first; s <= last; ++s) Hits[s].reset();
}

int TDrumTrack::ClearStep(int step) {
  std::lock_guard lock(HitMutex);
  return ClearStepLocked(step);
}

int TDrumTrack::ClearStepLocked(int step) {
  if (step < 0 || step > StepCount - 1) return -1;
  const TDrumHit* hit = Hits[step].get();
  if (!hit) return 0;
  if (!hit->IsTuplet() && hit->TupletStart < 0) {
    Hits[step].reset();
    return 0;
  }
  // The tuplet clock may be playing this tuplet: stop it before anything is freed. Its ticks
  // take no hit lock, so waiting for one here cannot deadlock.
  StopTuplet();
  int head = step;
  if (!hit->IsTuplet()) {
    head = hit->TupletStart;
    // A continuation slot always has its head; should one ever be orphaned, free it alone
    // rather than read beyond the row.
    if (head < 0 || head >= MaxSteps || !Hits[head] || !Hits[head]->IsTuplet()) {
      Hits[step].reset();
      return 0;
    }
  }
  FreeSlots(head, head + Hits[head]->PatternLength - 1);
  return 0;
}

int TDrumTrack::SetSingleHit(int step, int velocity) {
  std::lock_guard lock(HitMutex);
  return SetSingleHitLocked(step, velocity);
}

int TDrumTrack::SetSingleHitLocked(int step, int velocity) {
  if (step < 0 || step > StepCount - 1 || velocity < 0 || velocity > TDrumHit::MaxVelocity) {
    return -1;
  }
  ClearStepLocked(step);
  if (velocity == 0) return 0;
  auto hit = std::make_unique<TDrumHit>();
  hit->Velocities[0] = velocity;
  Hits[step] = std::move(hit);
  return 0;
}

int TDrumTrack::SetTuplet(int step, int numHits, int patternLength, const TVelocities& velocities) {
  std::lock_guard lock(HitMutex);
  return SetTupletLocked(step, numHits, patternLength, velocities);
}

int TDrumTrack::SetTupletLocked(int step, int numHits, int patternLength,
                                const TVelocities& velocities) {
  // A span above 8 would leave continuation slots the head does not claim.
  if (step < 0 || numHits < 2 || numHits > TDrumHit::MaxNumHits || patternLength < 1 ||
      patternLength > TDrumHit::MaxPatternLength || step > StepCount - patternLength) {
    return -1;
  }
  ClearStepLocked(step);
  auto head = std::make_unique<TDrumHit>();
  head->SetNumHits(numHits);
  head->SetPatternLength(patternLength);
  for (int k = 0; k < head->NumHits; ++k) {
    const int v = velocities[k];
    if (v >= 0 && v <= TDrumHit::MaxVelocity) head->Velocities[k] = v;
  }
  Hits[step] = std::move(head);
  for (int i = 1; i < patternLength; ++i) {
    // Removes whole any tuplet starting inside the span, even where it reaches beyond it.
    ClearStepLocked(step + i);
    auto continuation = std::make_unique<TDrumHit>();
    continuation->TupletStart = step;
    Hits[step + i] = std::move(continuation);
  }
  return 0;
}

int TDrumTrack::SetHit(int step, const TDrumHit& hit) {
  std::lock_guard lock(HitMutex);
  const int result = hit.IsTuplet()
                         ? SetTupletLocked(step, hit.NumHits, hit.PatternLength, hit.Velocities)
                         : SetSingleHitLocked(step, hit.Velocities[0]);
  return result == 0 ? 0 : -1;
}

int TDrumTrack::SetStepCount(int count) {
  if (count < 0 || count > MaxSteps) return -1;
  std::lock_guard lock(HitMutex);
  if (count < StepCount) {
    for (int s = count; s < StepCount; ++s) ClearStepLocked(s);
  }
  StepCount = count;
  return 0;
}

void TDrumTrack::ClearHits() {
  std::lock_guard lock(HitMutex);
  StopTuplet();
  FreeSlots(0, StepCount - 1);
}
