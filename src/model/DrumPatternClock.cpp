// The pattern's step clock. Stopping and playing one step exist so far; starting and ticking
// come with real-time playback.
#include "model/DrumPattern.h"

void TDrumPattern::StartClock(int repeats, bool resume) {
  // Not implemented yet: arrives with real-time playback.
  (void)repeats;
  (void)resume;
}

void TDrumPattern::StopClock() {
  if (!Playing) return;
  if (Timer) {
    Timer->Stop();
    Timer.reset();
  }
  for (int t = 0; t < TrackCount; ++t) Tracks[t]->StopTuplet();
  Playing = false;
}

void TDrumPattern::ClockTick() {
  // Not implemented yet: arrives with real-time playback.
}

int TDrumPattern::PlayStep(int track, int step) {
  if (!ValidTrack(track) || step < 0 || step >= TDrumTrack::MaxSteps) return -1;
  TDrumTrack& row = *Tracks[track];
  const TDrumHit* hit = row.Hits[step].get();
  if (!row.Instrument || !hit) return -1;
  if (hit->TupletStart != -1) return 0;  // a continuation slot: its head plays the tuplet
  if (hit->IsTuplet()) {
    row.StartTuplet(step, Tempo, BeatType);
  } else {
    row.Instrument->PlayHit(hit->Velocities[0]);
  }
  return 0;
}
