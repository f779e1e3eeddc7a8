#pragma once

#include <functional>
#include <string>

#include "app/logic/PatternPropertyCommand.h"

class TMainFormLogic;
class TSongCommand;

// The pattern commands of the pattern list and the property editors, each one step of the
// undo history, all acting on the current pattern. Widget-free: the panel calls these.
class TPatternCommands {
 public:
  using TProperty = TPatternPropertyCommand::TProperty;

  // `cancelPendingCut` is called before patterns are added or deleted: a pending cut of the
  // hit clipboard must not remove hits from a pattern that moved.
  TPatternCommands(TMainFormLogic& logic, std::function<void()> cancelPendingCut);

  // Each returns true when the song changed; a refusal (101 patterns, playback) changes
  // nothing at all.
  bool AddPattern();
  bool AddCopiedPattern();
  bool DeletePattern();

  // `session` numbers one run of typing in one field (0: a single edit on its own). A number
  // goes to `pattern`, or to the current pattern when that is -1.
  bool SetPatternName(const std::string& name, int session = 0);
  bool SetPatternNumber(TProperty property, int value, int session = 0, int pattern = -1);
  // Works with or without patterns.
  bool SetSongName(const std::string& name, int session = 0);

 private:
  bool PushCounted(TSongCommand* command);

  TMainFormLogic& Logic;
  std::function<void()> CancelPendingCut;
};
