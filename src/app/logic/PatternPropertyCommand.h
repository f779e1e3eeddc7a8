#pragma once

#include <string>

#include "app/logic/PatternHitsCommand.h"
#include "app/logic/SongCommand.h"

// A change of one property of one pattern: its name, tempo, beats, beat type or steps per
// beat, through the pattern's own setters (which refuse what they refuse). Fewer beats or
// steps per beat drop the hits past the new end; undo brings them back.
//
// Edits of the same property of the same pattern within one editing session (the typing in
// one field, up to its commit) merge into one step of the undo history; session 0 never
// merges. A merged edit that ends where it began leaves no step.
class TPatternPropertyCommand : public TSongCommand {
 public:
  enum class TProperty { Name, Tempo, Beats, BeatType, StepsPerBeat };

  TPatternPropertyCommand(TMainFormLogic& logic, int pattern, TProperty property, int value,
                          int session = 0);
  TPatternPropertyCommand(TMainFormLogic& logic, int pattern, std::string name, int session = 0);

  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  struct TValue {
    int Number = 0;
    std::string Text;
    bool operator==(const TValue&) const = default;
  };
  bool ChangesSteps() const;
  TValue Read(const TDrumPattern& pattern) const;
  void Write(TDrumPattern& pattern, const TValue& value) const;
  TDrumPattern* Target(TSong& song) const;

  int Pattern;
  TProperty Property;
  int Session;
  bool Done = false;
  TValue Old;
  TValue New;
  // Beats and steps per beat only: the hits and play position around the change.
  TPatternHitsCommand::TSnapshot HitsBefore;
  TPatternHitsCommand::TSnapshot HitsAfter;
  int PositionBefore = 0;
};
