/*
 * Holds a pattern's settings and edits its track list. Tempo and beat type changes stop the clock
 * and restart it from Position. Metre changes and track insertion or deletion are refused while
 * anything plays. Metre changes resize every track to the new StepCount(). Inserting or deleting
 * keeps each TDrumTrack object in its slot and shifts instruments and hits between slots instead.
 * OnStep and OnFinished are raised only through the virtual DoStep and DoFinished.
 */
#include "model/DrumPattern.h"

TDrumPattern::~TDrumPattern() {
  DeleteAllTracks();
}

double TDrumPattern::StepDuration() const {
  // For example, tempo 120 with BeatType 16 gives 500 × 0.25 = 125 ms.
  return (60000.0 / Tempo) * (4.0 / BeatType);
}

float TDrumPattern::Duration() const {
  // The step length is rounded to single precision before it is multiplied: playtimes are
  // single-precision figures everywhere they are shown or summed.
  const float step = static_cast<float>((60000.0L / Tempo) * (4.0L / BeatType) / 1000.0L);
  // For example, tempo 120, BeatType 16 and 16 steps give 0.125 s × 16 = 2.0 s.
  return static_cast<float>(static_cast<long double>(StepCount()) * step);
}

bool TDrumPattern::IsPlaying() const {
  if (Playing) return true;
  for (int t = 0; t < TrackCount; ++t) {
    // A tuplet started on the last step may still sound after the step clock stops.
    if (Tracks[t]->TupletPlaying) return true;
  }
  return false;
}

void TDrumPattern::SetTempo(int tempo) {
  if (tempo < MinTempo || tempo > MaxTempo) return;
  // Restart only a clock this call stopped: one that stopped itself meanwhile (its last pass
  // ended, the song moved on) must stay stopped.
  const bool restart = StopClock();
  Tempo = tempo;
  // -1 keeps the repeat target, and resume keeps Position and the passes counted.
  if (restart) StartClock(-1, true);
}

void TDrumPattern::SetBeatType(int beatType) {
  if (beatType != 1 && beatType != 2 && beatType != 4 && beatType != 8 && beatType != 16) return;
  const bool restart = StopClock();
  BeatType = beatType;
  if (restart) StartClock(-1, true);
}

void TDrumPattern::SetBeats(int beats) {
  // Refused while playing, because resizing frees hits that a running clock may be reading.
  if (beats < 1 || beats > MaxBeats || IsPlaying()) return;
  const int old = StepCount();
  Beats = beats;
  ResizeTracks(old);
}

void TDrumPattern::SetStepsPerBeat(int stepsPerBeat) {
  if (stepsPerBeat < 1 || stepsPerBeat > MaxStepsPerBeat || IsPlaying()) return;
  const int old = StepCount();
  StepsPerBeat = stepsPerBeat;
  ResizeTracks(old);
}

void TDrumPattern::ResizeTracks(int oldStepCount) {
  const int count = StepCount();
  for (int t = 0; t < TrackCount; ++t) Tracks[t]->SetStepCount(count);
  // The cursor must stay on a step that exists. For example, shrinking from 16 to 8 steps with
  // Position 12 moves it to 7.
  if (count < oldStepCount && Position > count - 1) {
    Position = count - 1;
    DoStep();
  }
}

void TDrumPattern::SetPosition(int step) {
  if (step < 0 || step > StepCount() - 1 || step == Position) return;
  Position = step;
  DoStep();
}

void TDrumPattern::MoveTrackContents(int from, int to) {
  TDrumTrack& source = *Tracks[from];
  TDrumTrack& target = *Tracks[to];
  target.Instrument = source.Instrument;
  source.Instrument = nullptr;
  // The target's own hits are freed before the source's are moved in. The source is left with null
  // slots and no instrument, that is, empty.
  target.ClearHits();
  // Steps do not change, so continuation slots keep valid TupletStart values.
  for (int s = 0; s < StepCount(); ++s) target.Hits[s] = std::move(source.Hits[s]);
}

void TDrumPattern::AddTrack(int index) {
  if (TrackCount >= MaxTracks || index < 0 || index > TrackCount || IsPlaying()) return;
  auto track = std::make_unique<TDrumTrack>();
  track->SetStepCount(StepCount());
  Tracks[TrackCount++] = std::move(track);
  // The contents shift down from the end. For example, with three tracks AddTrack(1) moves 2→3 and
  // then 1→2, which leaves slot 1 empty.
  for (int i = TrackCount - 1; i > index; --i) MoveTrackContents(i - 1, i);
}

int TDrumPattern::AppendTrackWhilePlaying(TDrumInstrument* instrument) {
  if (TrackCount >= MaxTracks) return -1;
  auto track = std::make_unique<TDrumTrack>();
  track->SetStepCount(StepCount());
  track->Instrument = instrument;
  // The track is built before the lock is taken, so a running tick waits only for the store and
  // the count increment.
  std::lock_guard tracks(TrackListMutex);
  Tracks[TrackCount] = std::move(track);
  return TrackCount++;
}

void TDrumPattern::DeleteTrack(int index) {
  if (TrackCount == 0 || index < 0 || index > TrackCount - 1 || IsPlaying()) return;
  // For example, with four tracks DeleteTrack(1) moves 2→1 and 3→2. Slot 1's old hits are freed by
  // the first move, and then slot 3 is destroyed.
  for (int a = index; a < TrackCount - 1; ++a) MoveTrackContents(a + 1, a);
  Tracks[--TrackCount].reset();
}

void TDrumPattern::DeleteAllTracks() {
  // The clock is stopped first, so no tick walks the tracks while they are destroyed.
  StopClock();
  Position = 0;
  for (auto& track : Tracks) track.reset();
  TrackCount = 0;
}

void TDrumPattern::ClearAllHits() {
  StopClock();
  Position = 0;
  for (int t = 0; t < TrackCount; ++t) Tracks[t]->ClearHits();
}

int TDrumPattern::SetTrackSingleHit(int track, int step, int velocity) {
  if (!ValidTrack(track)) return -1;
  Tracks[track]->SetSingleHit(step, velocity);
  return 0;
}

int TDrumPattern::SetTrackTuplet(int track, int step, int numHits, int patternLength,
                                 const TVelocities& velocities) {
  if (!ValidTrack(track)) return -1;
  Tracks[track]->SetTuplet(step, numHits, patternLength, velocities);
  return 0;
}

int TDrumPattern::PlayTrackInstrument(int track, int velocity) {
  // A track without an instrument counts as having nothing to preview.
  if (!ValidTrack(track) || !Tracks[track]->Instrument) return -1;
  return Tracks[track]->Instrument->PlayHit(velocity);
}

void TDrumPattern::DoStep() {
  OnStep(*this);
}

void TDrumPattern::DoFinished() {
  OnFinished(*this);
}
