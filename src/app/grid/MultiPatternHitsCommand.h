#pragma once

#include <functional>
#include <vector>

#include "app/logic/PatternHitsCommand.h"

// An edit of the hits of several patterns as one undo step (a cut pasted into another pattern
// clears its source there). Like TPatternHitsCommand it runs the edit once and keeps each
// named pattern's hits from before and after; undo and redo put them back exactly.
class TMultiPatternHitsCommand : public TSongCommand {
 public:
  using TEdit = std::function<void(TSong& song)>;

  // The edit may change the hits of the patterns `patternIndices` and nothing else.
  TMultiPatternHitsCommand(TMainFormLogic& logic, std::vector<int> patternIndices,
                           const QString& text, TEdit edit);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  void RestoreAll(TSong& song, const std::vector<TPatternHitsCommand::TSnapshot>& snapshots);

  std::vector<int> Patterns;
  TEdit Edit;
  bool Done = false;
  std::vector<TPatternHitsCommand::TSnapshot> Before;
  std::vector<TPatternHitsCommand::TSnapshot> After;
};
