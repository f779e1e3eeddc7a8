#include "app/grid/GridMouseEditing.h"

#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "model/Song.h"

namespace {

TDrumPattern* CurrentPatternOf(TMainFormLogic& logic) {
  TSong& song = logic.Song();
  const int index = logic.CurrentPattern();
  return index >= 0 && index < song.PatternCount() ? song.Patterns[index] : nullptr;
}

}  // namespace

TGridMouseEditing::TGridMouseEditing(TMainFormLogic& logic,
                                     std::function<THitTemplate()> hitTemplate,
                                     TVelocityRandomizer& randomizer)
    : Logic(logic), Template(std::move(hitTemplate)), Randomizer(randomizer) {}

void TGridMouseEditing::MouseDown(TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers) {
  TDrumPattern* pattern = CurrentPatternOf(Logic);
  if (!pattern) return;
  DownCell = cell;
  if (pattern->TrackCount == 0 || button != Qt::LeftButton) return;
  if (cell.Column >= 1 && cell.Row == 0) {
    // Works while playing too: playback goes on from the clicked step. The step event it
    // raises moves the cursor.
    pattern->SetPosition(cell.Column - 1);
  } else if (cell.Column == 0 && cell.Row >= 1) {
    pattern->PlayTrackInstrument(cell.Row - 1, -1);
  }
}

void TGridMouseEditing::MouseUp(TGridCell cell, Qt::MouseButton button,
                                Qt::KeyboardModifiers modifiers) {
  const TDrumPattern* pattern = CurrentPatternOf(Logic);
  if (!pattern || !(cell == DownCell)) return;
  // Ctrl alone only selects; Ctrl with Shift still toggles.
  if (button == Qt::LeftButton && pattern->TrackCount > 0 && cell.Column >= 1 && cell.Row >= 1 &&
      modifiers != Qt::ControlModifier &&
      !ToggleHit(cell.Column - 1, cell.Row - 1, false, Template().Tuplet))
    ExplainNoHit(*pattern, cell.Row - 1);
  if (button != Qt::RightButton) return;
  const bool heading = cell.Column == 0 && cell.Row >= 1;
  const bool hitCell = cell.Column >= 1 && cell.Row >= 1;
  if (!heading && !hitCell && cell.IsValid()) return;  // the beat scale and the name cell
  Popup = cell;
  PopupPatternIndex = Logic.CurrentPattern();
  PopupPatternObject = pattern;
  PopupTrackCount = pattern->TrackCount;
  if (heading) {
    if (SelectInstrument) SelectInstrument();
  } else if (OpenPopupMenu) {
    OpenPopupMenu();
  }
}

void TGridMouseEditing::ExplainNoHit(const TDrumPattern& pattern, int track) const {
  // A hit sounds an instrument: a track without one (the "-Empty-" track of a new song) takes
  // none, and a click that silently did nothing would look broken.
  if (!Explain || !Logic.EditingMode() || track < 0 || track >= pattern.TrackCount ||
      pattern.Tracks[track]->Instrument)
    return;
  Explain(Logic.Song().InstrumentCount() == 0
              ? "This track has no instrument. Add one (right click in the instrument list), "
                "then choose it for the track (right click on the track's name)."
              : "This track has no instrument: choose one with a right click on the track's name.");
}

bool TGridMouseEditing::PopupCellCurrent() const {
  const TDrumPattern* pattern = CurrentPatternOf(Logic);
  return pattern && pattern == PopupPatternObject && PopupPatternIndex == Logic.CurrentPattern() &&
         pattern->TrackCount == PopupTrackCount;
}

bool TGridMouseEditing::DeleteHit() {
  // The menu may have stayed open while the pattern changed: act only on what it was opened
  // over.
  if (Popup.Column < 1 || Popup.Row < 1 || !PopupCellCurrent()) return false;
  return ToggleHit(Popup.Column - 1, Popup.Row - 1, true, false);
}

bool TGridMouseEditing::ToggleHit(int step, int track, bool onlyRemove, bool tuplet) {
  const TDrumPattern* pattern = CurrentPatternOf(Logic);
  if (!pattern || !Logic.EditingMode() || track < 0 || track >= pattern->TrackCount ||
      !pattern->Tracks[track]->Instrument || step < 0 || step >= pattern->StepCount())
    return false;
  const bool occupied = pattern->Tracks[track]->Hits[step] != nullptr;
  if (!occupied && onlyRemove) return true;

  // The velocities are drawn once, here: undo and redo put back exactly what was placed.
  std::function<void(TDrumPattern&)> edit;
  QString text;
  if (occupied) {
    text = QStringLiteral("Remove hit");
    edit = [=](TDrumPattern& p) { p.SetTrackSingleHit(track, step, 0); };
  } else {
    const THitTemplate t = Template();
    if (tuplet) {
      TVelocities velocities = t.TupletVelocities;
      if (!t.IndividualTupletVelocities) velocities.fill(t.HitVelocity);
      if (t.Randomize)
        velocities = Randomizer.RandomizeVelocities(velocities, t.RandomizationPercent);
      text = QStringLiteral("Place tuplet");
      edit = [=](TDrumPattern& p) {
        p.SetTrackTuplet(track, step, t.TupletNumHits, t.TupletPatternLength, velocities);
      };
    } else {
      const int velocity = t.Randomize
                               ? Randomizer.RandomizeVelocity(t.HitVelocity, t.RandomizationPercent)
                               : t.HitVelocity;
      text = QStringLiteral("Place hit");
      edit = [=](TDrumPattern& p) { p.SetTrackSingleHit(track, step, velocity); };
    }
  }
  Logic.Push(new TPatternHitsCommand(Logic, Logic.CurrentPattern(), text, std::move(edit)));
  return true;
}
