#pragma once

#include <QMetaObject>
#include <functional>

#include "app/grid/GridRect.h"
#include "app/grid/HitClipboard.h"
#include "app/grid/HitTemplate.h"
#include "app/grid/RandomPatternGenerator.h"

class TDrumPattern;
class TGridMouseEditing;
class TMainFormLogic;
class TVelocityRandomizer;

// The pattern editor's commands on the grid's selection (delete, cut, copy, paste, select all,
// fill with single hits or tuplets, velocity steps), the random pattern, and the track
// commands of the grid's pop-up menu. Each edit is one step on the undo stack.
//
// The selection is a rectangle of grid cells: column c is step c - 1, row r is track r - 1 of
// the current pattern. Rows without a track (the placeholder row of a pattern without tracks)
// and tracks without an instrument are left alone by the commands that place or remove hits;
// copying and pasting ignore instruments.
class TSelectionCommands {
 public:
  struct TGrid {
    std::function<TGridRect()> Selection;
    std::function<void(const TGridRect&)> Select;
  };

  TSelectionCommands(TMainFormLogic& logic, TGrid grid, std::function<THitTemplate()> hitTemplate,
                     TVelocityRandomizer& randomizer, TGridMouseEditing& mouse);
  ~TSelectionCommands();
  TSelectionCommands(const TSelectionCommands&) = delete;
  TSelectionCommands& operator=(const TSelectionCommands&) = delete;

  const THitClipboard& HitClipboard() const { return Clipboard; }
  // The next paste leaves the cut's source alone (the song's hits were replaced).
  void CancelPendingCut() { Clipboard.CancelPendingCut(); }
  // Tests script the random patterns.
  void SetRandomPatternGenerator(TRandomPatternGenerator generator) {
    RandomPatterns = std::move(generator);
  }

  // The selection lies on hit cells (all its coordinates above 0).
  bool SelectionValid() const;

  void DeleteSelection();
  void CutSelection();
  void CopySelection();
  // Places the clipboard's block with its top-left cell at the selection's; the first paste
  // after a cut also clears the cut's source, first, in the same undo step.
  void PasteSelection();
  void SelectAll();
  void FillSelectionSingleHits();
  void FillSelectionTuplets();
  void IncreaseVelocity() { StepSelectionVelocity(false); }
  void DecreaseVelocity() { StepSelectionVelocity(true); }
  // Raises or lowers by one the velocity of the hit covering `step` of `track` of the current
  // pattern (every velocity of a tuplet), in editing mode on a track with an instrument.
  void StepHitVelocity(int step, int track, bool decrease);
  // Stops playback and fills the current pattern with random hits.
  void RandomizePattern();

  // The grid pop-up's track commands, on the cell the menu was opened over: a new empty track
  // before that row (at the end when the menu was opened outside the cells); the row's track
  // deleted.
  void AddTrack();
  void DeleteTrack();

 private:
  TDrumPattern* Current() const;
  // The selection held to the current pattern's tracks and steps; empty when nothing is left.
  TGridRect SelectedHits() const;
  // One undo step editing the current pattern's hits.
  void EditCurrent(const QString& text, std::function<void(TDrumPattern&)> edit);
  void ClearSelection(TDrumPattern& pattern, const TGridRect& rect) const;
  void StepSelectionVelocity(bool decrease);
  void WatchCutSource();

  TMainFormLogic& Logic;
  TGrid Grid;
  std::function<THitTemplate()> Template;
  TVelocityRandomizer& Randomizer;
  TGridMouseEditing& Mouse;
  THitClipboard Clipboard;
  TRandomPatternGenerator RandomPatterns;
  QMetaObject::Connection StackWatch;
};
