#pragma once

#include <Qt>
#include <functional>

#include "app/grid/GridCell.h"
#include "app/grid/HitTemplate.h"
#include "app/grid/VelocityRandomizer.h"

class TDrumPattern;
class TMainFormLogic;

// What mouse buttons on the pattern grid do to the current pattern: a click in a hit cell
// places a hit from the template or removes the hit there (in editing mode, through the undo
// stack), a click on the beat scale moves the play position, a click on a track heading plays
// its instrument. Selecting by pressing and dragging is the grid's own.
class TGridMouseEditing {
 public:
  // `hitTemplate` is read at the moment a hit is placed.
  TGridMouseEditing(TMainFormLogic& logic, std::function<THitTemplate()> hitTemplate,
                    TVelocityRandomizer& randomizer);

  // Where a right click asks for the pop-up menu (over a hit cell or outside all cells) or
  // for choosing a track's instrument (over its heading); PopupCell() is set first.
  std::function<void()> OpenPopupMenu;
  std::function<void()> SelectInstrument;
  // Where a click that cannot place a hit says why (the status bar).
  std::function<void(const char* why)> Explain;

  void MouseDown(TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // A release in the cell the button went down in is a click; elsewhere it only selected.
  void MouseUp(TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

  // Removes the hit covering `step` of `track` of the current pattern (a whole tuplet from any
  // of its slots), or places one from the template when the slot is empty and `onlyRemove` is
  // false. Only in editing mode and on a track with an instrument. True when it ran (even if
  // the model refused the hit, as a tuplet running past the last step).
  bool ToggleHit(int step, int track, bool onlyRemove, bool tuplet);

  // The Delete hit command of the pop-up menu: removes the hit covering the pop-up cell, when
  // the menu was opened over a hit cell of the pattern still shown.
  bool DeleteHit();

  TGridCell MouseDownCell() const { return DownCell; }
  // The cell of the last right click that opened the menu or chose an instrument; (-1, -1)
  // outside all cells. PopupPattern() is the pattern shown then.
  TGridCell PopupCell() const { return Popup; }
  int PopupPattern() const { return PopupPatternIndex; }
  // The pop-up cell still means what it meant when it was captured: its pattern is the one
  // shown, with the same tracks. A menu can stay open while the song changes under it.
  bool PopupCellCurrent() const;

 private:
  void ExplainNoHit(const TDrumPattern& pattern, int track) const;

  TMainFormLogic& Logic;
  std::function<THitTemplate()> Template;
  TVelocityRandomizer& Randomizer;
  TGridCell DownCell{-2, -2};  // no cell has it
  TGridCell Popup{-2, -2};
  int PopupPatternIndex = -1;
  const void* PopupPatternObject = nullptr;  // to tell a replaced pattern at the same index
  int PopupTrackCount = -1;
};
