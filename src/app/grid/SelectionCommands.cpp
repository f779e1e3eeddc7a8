/*
 * Turns the grid's selection commands into undo steps on the current pattern. Each one clamps the
 * selection through SelectedHits, then hands an edit to EditCurrent or pushes a multi-pattern or
 * track command through Logic. The clipboard holds copied hits and a pending cut, and only the
 * first later paste clears the cut's source. WatchCutSource runs on every undo-stack index change
 * and again before a paste, and drops the pending cut once the source pattern is gone or differs
 * from what was cut.
 */
#include "app/grid/SelectionCommands.h"

#include <QUndoStack>
#include <algorithm>
#include <utility>

#include "app/grid/GridMouseEditing.h"
#include "app/grid/MultiPatternHitsCommand.h"
#include "app/grid/TrackCommand.h"
#include "app/grid/VelocityRandomizer.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "model/DrumPattern.h"
#include "model/RuxbeatGlobal.h"
#include "model/Song.h"

namespace {

// True only for an existing track with an instrument; the range check lets callers pass row - 1
// unchecked, so row 0 or a row past the last track gives false.
bool HasInstrument(const TDrumPattern& pattern, int track) {
  return track >= 0 && track < pattern.TrackCount && pattern.Tracks[track]->Instrument;
}

// Changes the stored hit in place, under the lock the step clock reads it under.
void StepVelocityIn(TDrumPattern& pattern, int step, int track, bool decrease) {
  // Cells outside the pattern or on a track without an instrument are left alone, so a selection
  // reaching past the tracks changes nothing there.
  if (!HasInstrument(pattern, track) || step < 0 || step >= pattern.StepCount()) return;
  TDrumTrack& row = *pattern.Tracks[track];
  auto lock = row.LockHits();
  TDrumHit* hit = row.Hits[step].get();
  if (!hit) return;
  const int delta = decrease ? -1 : 1;
  // Neither a tuplet head nor a cell inside a tuplet: a plain single hit.
  if (!hit->IsTuplet() && hit->TupletStart == -1) {
    // A single hit never falls silent this way.
    hit->Velocities[0] = std::max(1, ClampVelocity(hit->Velocities[0] + delta));
    return;
  }
  // A cell inside a tuplet reaches its head through TupletStart, and the head holds all NumHits
  // velocities; unlike a single hit's, these are not kept above 0 here.
  TDrumHit* head = hit->IsTuplet() ? hit : row.Hits[hit->TupletStart].get();
  if (!head) return;
  for (int k = 0; k < head->NumHits; ++k)
    head->Velocities[k] = ClampVelocity(head->Velocities[k] + delta);
}

}  // namespace

TSelectionCommands::TSelectionCommands(TMainFormLogic& logic, TGrid grid,
                                       std::function<THitTemplate()> hitTemplate,
                                       TVelocityRandomizer& randomizer, TGridMouseEditing& mouse)
    : Logic(logic),
      Grid(std::move(grid)),
      Template(std::move(hitTemplate)),
      Randomizer(randomizer),
      Mouse(mouse) {
  // Every edit, undo and redo passes the stack: a cut whose source changed in any way since
  // is no longer what the user cut.
  StackWatch =
      QObject::connect(&Logic.UndoStack(), &QUndoStack::indexChanged, [this] { WatchCutSource(); });
}

// The stack connection's lambda captures this and has no context object, so it is cut here before
// the object goes.
TSelectionCommands::~TSelectionCommands() {
  QObject::disconnect(StackWatch);
}

TDrumPattern* TSelectionCommands::Current() const {
  TSong& song = Logic.Song();
  const int index = Logic.CurrentPattern();
  return index >= 0 && index < song.PatternCount() ? song.Patterns[index] : nullptr;
}

bool TSelectionCommands::SelectionValid() const {
  const TGridRect rect = Grid.Selection();
  // Any coordinate of 0 or below makes the selection invalid, e.g. a rectangle whose Left is 0.
  return rect.Left > 0 && rect.Top > 0 && rect.Right > 0 && rect.Bottom > 0;
}

TGridRect TSelectionCommands::SelectedHits() const {
  const TDrumPattern* pattern = Current();
  if (!pattern || pattern->TrackCount == 0 || !SelectionValid()) return {};
  TGridRect rect = Grid.Selection();
  // Only the far edges are clamped: on a 16-step, 3-track pattern a selection to column 20, row 5
  // becomes column 16, row 3. Whatever IsEmpty rejects comes back as the default rect, so callers
  // test only IsEmpty.
  rect.Right = std::min(rect.Right, pattern->StepCount());
  rect.Bottom = std::min(rect.Bottom, pattern->TrackCount);
  return rect.IsEmpty() ? TGridRect{} : rect;
}

void TSelectionCommands::EditCurrent(const QString& text, std::function<void(TDrumPattern&)> edit) {
  // The edit is handed to the command, not run here; the lambdas given to it capture the rectangle
  // by value, so it outlives this call.
  Logic.Push(new TPatternHitsCommand(Logic, Logic.CurrentPattern(), text, std::move(edit)));
}

void TSelectionCommands::ClearSelection(TDrumPattern& pattern, const TGridRect& rect) const {
  for (int r = rect.Top; r <= rect.Bottom; ++r) {
    // Row r is track r - 1 and column c is step c - 1; rows without an instrument keep their hits.
    if (!HasInstrument(pattern, r - 1)) continue;
    for (int c = rect.Left; c <= rect.Right; ++c) pattern.SetTrackSingleHit(r - 1, c - 1, 0);
  }
}

void TSelectionCommands::DeleteSelection() {
  const TGridRect rect = SelectedHits();
  // Deleting is refused outside editing mode; copy and cut below do not check it.
  if (!Logic.EditingMode() || rect.IsEmpty()) return;
  EditCurrent(QStringLiteral("Delete"), [this, rect](TDrumPattern& p) { ClearSelection(p, rect); });
}

void TSelectionCommands::CopySelection() {
  const TGridRect rect = SelectedHits();
  if (rect.IsEmpty()) return;
  Clipboard.Copy(*Current(), Logic.CurrentPattern(), rect);
}

void TSelectionCommands::CutSelection() {
  const TGridRect rect = SelectedHits();
  if (rect.IsEmpty()) return;
  // A cut copies as a copy does and only marks the source; no hit leaves the pattern until the
  // next paste.
  Clipboard.Copy(*Current(), Logic.CurrentPattern(), rect);
  Clipboard.MarkCut(*Current());
}

void TSelectionCommands::WatchCutSource() {
  if (!Clipboard.CutPending()) return;
  TSong& song = Logic.Song();
  const int source = Clipboard.SourcePattern();
  // A source index that no longer names a pattern cancels the cut, just as a changed source does.
  if (source < 0 || source >= song.PatternCount() ||
      !Clipboard.SourceUnchanged(*song.Patterns[source]))
    Clipboard.CancelPendingCut();
}

void TSelectionCommands::PasteSelection() {
  const TGridRect rect = SelectedHits();
  if (!Clipboard.HasContent() || rect.IsEmpty()) return;
  const TGridCell topLeft{rect.Left, rect.Top};
  const int target = Logic.CurrentPattern();
  // Checked again just before use, so a cut whose source has changed is pasted as a plain copy.
  WatchCutSource();
  if (!Clipboard.CutPending()) {
    EditCurrent(QStringLiteral("Paste"),
                [this, topLeft](TDrumPattern& p) { Clipboard.PasteInto(p, topLeft); });
    return;
  }
  // Only the first paste after a cut moves the hits.
  Clipboard.CancelPendingCut();
  const int source = Clipboard.SourcePattern();
  // The source is cleared first, so a block pasted over its own source keeps what was pasted.
  Logic.Push(new TMultiPatternHitsCommand(Logic, {source, target}, QStringLiteral("Paste"),
                                          [this, source, target, topLeft](TSong& s) {
                                            Clipboard.ClearSource(*s.Patterns[source]);
                                            Clipboard.PasteInto(*s.Patterns[target], topLeft);
                                          }));
}

void TSelectionCommands::SelectAll() {
  const TDrumPattern* pattern = Current();
  if (!pattern || pattern->TrackCount == 0) return;
  // Every step and track of the current pattern; a pattern without tracks leaves the selection as
  // it is.
  Grid.Select({1, 1, pattern->StepCount(), pattern->TrackCount});
}

void TSelectionCommands::FillSelectionSingleHits() {
  const TGridRect rect = SelectedHits();
  if (!Logic.EditingMode() || rect.IsEmpty()) return;
  // The template is read once, when the command is made, while the randomizer is called per cell,
  // so each cell draws its own velocity.
  const THitTemplate t = Template();
  EditCurrent(QStringLiteral("Fill with single hits"), [this, rect, t](TDrumPattern& p) {
    ClearSelection(p, rect);
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
      if (!HasInstrument(p, r - 1)) continue;
      for (int c = rect.Left; c <= rect.Right; ++c) {
        const int velocity =
            t.Randomize ? Randomizer.RandomizeVelocity(t.HitVelocity, t.RandomizationPercent)
                        : t.HitVelocity;
        p.SetTrackSingleHit(r - 1, c - 1, velocity);
      }
    }
  });
}

void TSelectionCommands::FillSelectionTuplets() {
  const TGridRect rect = SelectedHits();
  if (!Logic.EditingMode() || rect.IsEmpty()) return;
  const THitTemplate t = Template();
  // At least 1, so the column loop always advances: columns 1..10 with length 4 place tuplets at
  // columns 1, 5 and 9, the last covering steps 8..11.
  const int length = std::max(1, t.TupletPatternLength);
  EditCurrent(QStringLiteral("Fill with tuplets"), [this, rect, t, length](TDrumPattern& p) {
    ClearSelection(p, rect);
    // Tuplets start every `length` columns from the left edge; the last may reach beyond the
    // selection, and one that would run past the pattern's end is refused by the model.
    for (int c = rect.Left; c <= rect.Right; c += length) {
      for (int r = rect.Top; r <= rect.Bottom; ++r) {
        if (!HasInstrument(p, r - 1)) continue;
        TVelocities velocities = t.TupletVelocities;
        // Without individual velocities every hit of the tuplet takes the single-hit velocity;
        // randomizing follows either choice.
        if (!t.IndividualTupletVelocities) velocities.fill(t.HitVelocity);
        if (t.Randomize)
          velocities = Randomizer.RandomizeVelocities(velocities, t.RandomizationPercent);
        p.SetTrackTuplet(r - 1, c - 1, t.TupletNumHits, length, velocities);
      }
    }
  });
}

void TSelectionCommands::StepSelectionVelocity(bool decrease) {
  const TGridRect rect = SelectedHits();
  if (!Logic.EditingMode() || rect.IsEmpty()) return;
  // A tuplet moves once for every selected cell it covers.
  EditCurrent(decrease ? QStringLiteral("Decrease velocity") : QStringLiteral("Increase velocity"),
              [rect, decrease](TDrumPattern& p) {
                // E.g. a three-step tuplet that is fully selected moves by three.
                for (int r = rect.Top; r <= rect.Bottom; ++r)
                  for (int c = rect.Left; c <= rect.Right; ++c)
                    StepVelocityIn(p, c - 1, r - 1, decrease);
              });
}

void TSelectionCommands::StepHitVelocity(int step, int track, bool decrease) {
  const TDrumPattern* pattern = Current();
  // The checks StepVelocityIn makes are made here first, so a cell it would leave alone pushes no
  // empty undo step.
  if (!Logic.EditingMode() || !pattern || !HasInstrument(*pattern, track) || step < 0 ||
      step >= pattern->StepCount())
    return;
  EditCurrent(
      decrease ? QStringLiteral("Decrease velocity") : QStringLiteral("Increase velocity"),
      [step, track, decrease](TDrumPattern& p) { StepVelocityIn(p, step, track, decrease); });
}

void TSelectionCommands::RandomizePattern() {
  if (!Current()) return;
  Logic.Stop();
  EditCurrent(QStringLiteral("Randomize pattern"),
              [this](TDrumPattern& p) { RandomPatterns.GenerateRandomPattern(p); });
}

void TSelectionCommands::AddTrack() {
  const TDrumPattern* pattern = Current();
  if (!pattern || !Mouse.PopupCellCurrent()) return;
  const TGridCell cell = Mouse.PopupCell();
  // Outside the cells: at the end; otherwise before the row's track.
  const int index = cell.Row == -1 ? pattern->TrackCount : cell.Row - 1;
  // Row 0 gives index -1 and is refused; e.g. row 3 inserts before track 2.
  if (index < 0 || index > pattern->TrackCount) return;
  Logic.Push(new TTrackCommand(Logic, TTrackCommand::TKind::Add, Logic.CurrentPattern(), index));
}

void TSelectionCommands::DeleteTrack() {
  const TDrumPattern* pattern = Current();
  if (!pattern || !Mouse.PopupCellCurrent()) return;
  const int index = Mouse.PopupCell().Row - 1;
  // Row -1 (outside the cells) or row 0 gives a negative index, so nothing is deleted.
  if (index < 0 || index >= pattern->TrackCount) return;
  Logic.Push(new TTrackCommand(Logic, TTrackCommand::TKind::Delete, Logic.CurrentPattern(), index));
}
