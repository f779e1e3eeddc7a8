// The track's tuplet clock. Only stopping exists so far: editing must be able to silence a
// tuplet it removes. Starting and ticking come with real-time playback.
#include "model/DrumTrack.h"

void TDrumTrack::StartTuplet(int step, int tempo, int beatType) {
  // Not implemented yet: arrives with real-time playback.
  (void)step;
  (void)tempo;
  (void)beatType;
}

void TDrumTrack::StopTuplet() {
  if (!TupletPlaying) return;
  if (TupletTimer) {
    TupletTimer->Stop();
    TupletTimer.reset();
  }
  TupletHitIndex = 0;
  TupletStep = 0;
  TupletPlaying = false;
}

void TDrumTrack::TupletTick() {
  // Not implemented yet: arrives with real-time playback.
}
