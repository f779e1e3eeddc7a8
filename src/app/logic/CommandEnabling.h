#pragma once

#include <array>

#include "app/logic/CommandId.h"

// Which commands are enabled, decided from the state that matters and nothing else:
// - while playback is locked: the document commands (new, open, save, save as, export), the
//   options, the editing-mode toggle, the play commands, looping, undo, redo and the pattern
//   and sequence grids are off; Stop stays on;
// - Save song is on exactly when the song has unsaved changes (and playback is not locked);
// - the nine selection commands (cut, copy, paste, delete, select all, the two fills and the
//   two velocity commands) follow the editing mode, which playback switches off;
// - undo and redo need something to undo or redo;
// - everything else is always on (model operations refuse untimely requests themselves).
class TCommandEnabling {
 public:
  struct TInputs {
    bool PlaybackLocked = false;
    bool Modified = false;
    bool EditingMode = true;
    bool CanUndo = false;
    bool CanRedo = false;
    bool operator==(const TInputs&) const = default;
  };

  TCommandEnabling() { Update(TInputs{}); }
  explicit TCommandEnabling(const TInputs& inputs) { Update(inputs); }

  void Update(const TInputs& inputs);
  bool Enabled(TCommandId id) const { return States[static_cast<int>(id)]; }
  const TInputs& Inputs() const { return Current; }

 private:
  TInputs Current;
  std::array<bool, CommandCount> States{};
};
