/*
 * Builds undo commands for pattern-list and property edits and pushes them through the main-form
 * logic. Each reports whether the song changed by watching the undo stack's index during the push.
 * Commands that need a pattern return false early, before any pending cut is cancelled. Commands
 * that change the pattern list cancel the pending cut first.
 */
#include "app/logic/PatternCommands.h"

#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternListCommand.h"
#include "app/logic/SongNameCommand.h"
#include "model/Song.h"

TPatternCommands::TPatternCommands(TMainFormLogic& logic, std::function<void()> cancelPendingCut)
    : Logic(logic), CancelPendingCut(std::move(cancelPendingCut)) {}

bool TPatternCommands::PushCounted(TSongCommand* command) {
  // The stack moves its index for a kept, merged or cleared-away command, and not for one that
  // changed nothing (which it drops).
  bool moved = false;
  // Connected only around this one push, so index changes from other pushes, undo or redo are not
  // counted. The lambda holds a local by reference, which is why it is disconnected before
  // returning.
  const QMetaObject::Connection watch =
      QObject::connect(&Logic.UndoStack(), &QUndoStack::indexChanged, [&moved] { moved = true; });
  Logic.Push(command);
  QObject::disconnect(watch);
  return moved;
}

bool TPatternCommands::AddPattern() {
  if (CancelPendingCut) CancelPendingCut();
  return PushCounted(new TPatternListCommand(Logic, TPatternListCommand::TKind::Add, -1));
}

bool TPatternCommands::AddCopiedPattern() {
  // With no patterns there is nothing to copy or delete, and returning here leaves a pending cut
  // untouched.
  if (Logic.Song().PatternCount() == 0) return false;
  if (CancelPendingCut) CancelPendingCut();
  return PushCounted(
      new TPatternListCommand(Logic, TPatternListCommand::TKind::AddCopy, Logic.CurrentPattern()));
}

bool TPatternCommands::DeletePattern() {
  if (Logic.Song().PatternCount() == 0) return false;
  if (CancelPendingCut) CancelPendingCut();
  return PushCounted(
      new TPatternListCommand(Logic, TPatternListCommand::TKind::Delete, Logic.CurrentPattern()));
}

bool TPatternCommands::SetPatternName(const std::string& name, int session) {
  if (Logic.Song().PatternCount() == 0) return false;
  return PushCounted(new TPatternPropertyCommand(Logic, Logic.CurrentPattern(), name, session));
}

bool TPatternCommands::SetPatternNumber(TProperty property, int value, int session, int pattern) {
  // Any negative index means the current pattern; an index past the list is refused without a
  // push.
  if (pattern < 0) pattern = Logic.CurrentPattern();
  if (pattern >= Logic.Song().PatternCount()) return false;
  return PushCounted(new TPatternPropertyCommand(Logic, pattern, property, value, session));
}

bool TPatternCommands::SetSongName(const std::string& name, int session) {
  // No pattern check, as the song name belongs to the song.
  return PushCounted(new TSongNameCommand(Logic, name, session));
}
