/*
 * Runs an edit of several patterns once, keeping a hit snapshot of each pattern before and after
 * it. A later Apply (redo) and Revert only restore snapshots. Whether any track or step count
 * changed decides if the step can be undone at all.
 */
#include "app/grid/MultiPatternHitsCommand.h"

#include <algorithm>
#include <utility>

#include "model/DrumPattern.h"
#include "model/Song.h"

TMultiPatternHitsCommand::TMultiPatternHitsCommand(TMainFormLogic& logic,
                                                   std::vector<int> patternIndices,
                                                   const QString& text, TEdit edit)
    : TSongCommand(logic, text, PatternGrid),
      Patterns(std::move(patternIndices)),
      Edit(std::move(edit)) {
  // Sorted and without duplicates, Patterns gives one snapshot per pattern in Before and After, at
  // matching positions.
  std::sort(Patterns.begin(), Patterns.end());
  Patterns.erase(std::unique(Patterns.begin(), Patterns.end()), Patterns.end());
}

void TMultiPatternHitsCommand::Apply(TSong& song) {
  const bool first = !Done;
  Done = true;
  if (!first) {
    RestoreAll(song, After);
    return;
  }
  // Edit is emptied so it can run only this once and its captured state is released.
  const TEdit edit = std::exchange(Edit, nullptr);
  for (int index : Patterns) {
    // Any index out of range, or no edit, leaves the song untouched.
    if (index < 0 || index >= song.PatternCount() || !edit) {
      SetNothingChanged();
      return;
    }
  }
  for (int index : Patterns) Before.push_back(TPatternHitsCommand::Take(*song.Patterns[index]));
  edit(song);
  for (int index : Patterns) After.push_back(TPatternHitsCommand::Take(*song.Patterns[index]));
  // Restoring snapshots needs the same track and step counts; any difference marks the command
  // irreversible.
  bool sameShape = true;
  for (std::size_t i = 0; i < Before.size(); ++i) {
    sameShape = sameShape && Before[i].TrackCount == After[i].TrackCount;
    for (int t = 0; sameShape && t < After[i].TrackCount; ++t)
      sameShape = Before[i].Tracks[t].StepCount == After[i].Tracks[t].StepCount;
  }
  if (!sameShape)
    SetIrreversible();
  else if (Before == After)
    SetNothingChanged();
}

void TMultiPatternHitsCommand::Revert(TSong& song) {
  RestoreAll(song, Before);
}

void TMultiPatternHitsCommand::RestoreAll(
    TSong& song, const std::vector<TPatternHitsCommand::TSnapshot>& snapshots) {
  for (std::size_t i = 0; i < Patterns.size() && i < snapshots.size(); ++i) {
    // A pattern index past the current pattern count is skipped.
    if (Patterns[i] < song.PatternCount())
      TPatternHitsCommand::Restore(*song.Patterns[Patterns[i]], snapshots[i]);
  }
}
