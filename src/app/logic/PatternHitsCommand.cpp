#include "app/logic/PatternHitsCommand.h"

#include "model/DrumPattern.h"
#include "model/Song.h"

namespace {

bool SameHit(const TDrumHit* a, const TDrumHit* b) {
  if (!a || !b) return a == b;
  return a->NumHits == b->NumHits && a->PatternLength == b->PatternLength &&
         a->TupletStart == b->TupletStart && a->Velocities == b->Velocities;
}

}  // namespace

bool TPatternHitsCommand::TSnapshot::operator==(const TSnapshot& other) const {
  if (Tracks.size() != other.Tracks.size()) return false;
  for (std::size_t t = 0; t < Tracks.size(); ++t) {
    const auto& mine = Tracks[t];
    const auto& theirs = other.Tracks[t];
    if (mine.size() != theirs.size()) return false;
    for (std::size_t s = 0; s < mine.size(); ++s) {
      if (!SameHit(mine[s].get(), theirs[s].get())) return false;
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
  snapshot.Tracks.resize(pattern.TrackCount);
  for (int t = 0; t < pattern.TrackCount; ++t) {
    TDrumTrack& track = *pattern.Tracks[t];
    auto lock = track.LockHits();
    auto& saved = snapshot.Tracks[t];
    saved.resize(track.StepCount);
    for (int s = 0; s < track.StepCount; ++s) {
      if (const TDrumHit* hit = track.Hits[s].get()) saved[s] = std::make_unique<TDrumHit>(*hit);
    }
  }
  return snapshot;
}

bool TPatternHitsCommand::Restore(TDrumPattern& pattern, const TSnapshot& snapshot) {
  // Slots copied into a track of another length would break its tuplet layout.
  if (static_cast<int>(snapshot.Tracks.size()) != pattern.TrackCount) return false;
  for (int t = 0; t < pattern.TrackCount; ++t) {
    if (static_cast<int>(snapshot.Tracks[t].size()) != pattern.Tracks[t]->StepCount) return false;
  }
  for (int t = 0; t < pattern.TrackCount; ++t) {
    TDrumTrack& track = *pattern.Tracks[t];
    const auto& saved = snapshot.Tracks[t];
    // A sounding tuplet would play on from a head that no longer exists.
    track.StopTuplet();
    auto lock = track.LockHits();
    for (std::size_t s = 0; s < saved.size(); ++s) {
      track.Hits[s] = saved[s] ? std::make_unique<TDrumHit>(*saved[s]) : nullptr;
    }
  }
  return true;
}

void TPatternHitsCommand::Apply(TSong& song) {
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) {
    if (Edit) SetNothingChanged();
    Edit = nullptr;
    return;
  }
  TDrumPattern& pattern = *song.Patterns[PatternIndex];
  if (Edit) {
    Before = Take(pattern);
    Edit(pattern);
    Edit = nullptr;
    After = Take(pattern);
    if (After == Before) SetNothingChanged();
    return;
  }
  Restore(pattern, After);
}

void TPatternHitsCommand::Revert(TSong& song) {
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) return;
  Restore(*song.Patterns[PatternIndex], Before);
}
