/*
 * Records a hits edit as before and after snapshots of only the tracks it changed. Take copies
 * each track's filled slots while holding that track's hits lock. Restore checks the whole
 * snapshot's shape first and only then clears and refills the listed tracks. Apply runs the edit
 * function once and uses the After snapshot on redo; Revert restores Before.
 */
#include "app/logic/PatternHitsCommand.h"

#include "model/DrumPattern.h"
#include "model/Song.h"

namespace {

// Two hits match when hit count, pattern length, tuplet start and velocities are all equal.
bool SameHit(const TDrumHit& a, const TDrumHit& b) {
  return a.NumHits == b.NumHits && a.PatternLength == b.PatternLength &&
         a.TupletStart == b.TupletStart && a.Velocities == b.Velocities;
}

}  // namespace

bool TPatternHitsCommand::TTrackHits::operator==(const TTrackHits& other) const {
  // Slots hold only filled steps in step order, so equal lengths with pairwise equal entries mean
  // identical track contents.
  if (Track != other.Track || StepCount != other.StepCount || Slots.size() != other.Slots.size()) {
    return false;
  }
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    if (Slots[i].first != other.Slots[i].first ||
        !SameHit(Slots[i].second, other.Slots[i].second)) {
      return false;
    }
  }
  return true;
}

TPatternHitsCommand::TPatternHitsCommand(TMainFormLogic& logic, int patternIndex,
                                         const QString& text, TEdit edit)
    : TSongCommand(logic, text, PatternGrid), PatternIndex(patternIndex), Edit(std::move(edit)) {}

TPatternHitsCommand::~TPatternHitsCommand() = default;

TPatternHitsCommand::TSnapshot TPatternHitsCommand::Take(const TDrumPattern& pattern) {
  TSnapshot snapshot;
  snapshot.TrackCount = pattern.TrackCount;
  snapshot.Tracks.resize(pattern.TrackCount);
  for (int t = 0; t < pattern.TrackCount; ++t) {
    TDrumTrack& track = *pattern.Tracks[t];
    TTrackHits& hits = snapshot.Tracks[t];
    hits.Track = t;
    // Held for the whole read of this track and released at the end of the loop pass.
    auto lock = track.LockHits();
    hits.StepCount = track.StepCount;
    for (int s = 0; s < track.StepCount; ++s) {
      // Empty steps are skipped: a 64-step track with 3 hits keeps 3 slots.
      if (const TDrumHit* hit = track.Hits[s].get()) hits.Slots.emplace_back(s, *hit);
    }
  }
  return snapshot;
}

bool TPatternHitsCommand::Restore(TDrumPattern& pattern, const TSnapshot& snapshot) {
  // Slots copied into a track of another length would break its tuplet layout.
  if (snapshot.TrackCount != pattern.TrackCount) return false;
  // Every listed track is checked before any is touched, so a mismatch leaves the pattern as it
  // was.
  for (const TTrackHits& hits : snapshot.Tracks) {
    if (hits.Track < 0 || hits.Track >= pattern.TrackCount ||
        hits.StepCount != pattern.Tracks[hits.Track]->StepCount) {
      return false;
    }
  }
  for (const TTrackHits& hits : snapshot.Tracks) {
    TDrumTrack& track = *pattern.Tracks[hits.Track];
    // A sounding tuplet would play on from a head that no longer exists.
    track.StopTuplet();
    auto lock = track.LockHits();
    for (int s = 0; s < track.StepCount; ++s) track.Hits[s].reset();
    for (const auto& [step, hit] : hits.Slots) track.Hits[step] = std::make_unique<TDrumHit>(hit);
  }
  return true;
}

void TPatternHitsCommand::Apply(TSong& song) {
  // Edit is set only before the first run; the exchange clears it, so a redo takes After instead
  // of running the edit again.
  const bool first = static_cast<bool>(Edit);
  const TEdit edit = std::exchange(Edit, nullptr);
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) {
    // Only the first run records "no change"; on a later run a missing pattern simply does
    // nothing.
    if (first) SetNothingChanged();
    return;
  }
  TDrumPattern& pattern = *song.Patterns[PatternIndex];
  if (!first) {
    Restore(pattern, After);
    return;
  }
  TSnapshot before = Take(pattern);
  edit(pattern);
  TSnapshot after = Take(pattern);
  bool sameShape = before.TrackCount == after.TrackCount;
  // The check compares the track count and each track's step count before and after the edit.
  for (int t = 0; sameShape && t < after.TrackCount; ++t) {
    sameShape = before.Tracks[t].StepCount == after.Tracks[t].StepCount;
  }
  if (!sameShape) {
    // The edit changed more than hits, which this command cannot take back.
    SetIrreversible();
    return;
  }
  // Both snapshots keep the pattern's full track count, so Restore's shape check still applies to
  // them. Example: an edit that touches only track 2 of 8 keeps one TTrackHits in each snapshot,
  // both with TrackCount 8.
  Before.TrackCount = After.TrackCount = after.TrackCount;
  for (int t = 0; t < after.TrackCount; ++t) {
    if (before.Tracks[t] == after.Tracks[t]) continue;
    Before.Tracks.push_back(std::move(before.Tracks[t]));
    After.Tracks.push_back(std::move(after.Tracks[t]));
  }
  // An edit that changed no hit leaves no step in the history.
  if (After.Tracks.empty()) SetNothingChanged();
}

void TPatternHitsCommand::Revert(TSong& song) {
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) return;
  Restore(*song.Patterns[PatternIndex], Before);
}
