#include "app/window/EditHitController.h"

#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditHitForm.h"
#include "app/grid/GridMouseEditing.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "model/DrumPattern.h"
#include "model/Song.h"

namespace {

// What the track builds from `hit`: a tuplet keeps only its first NumHits velocities (each held
// to 0..127), a single hit only its first.
TDrumHit StoredForm(const TDrumHit& hit) {
  TDrumHit stored;
  if (hit.IsTuplet()) {
    stored.NumHits = hit.NumHits;
    stored.PatternLength = hit.PatternLength;
    for (int k = 0; k < hit.NumHits && k < TDrumHit::MaxNumHits; ++k) {
      const int velocity = hit.Velocities[k];
      stored.Velocities[k] = velocity >= 0 && velocity <= TDrumHit::MaxVelocity ? velocity : 0;
    }
  } else {
    stored.Velocities[0] = hit.Velocities[0];
  }
  return stored;
}

bool SameStoredHit(const TDrumHit& a, const TDrumHit& b) {
  const TDrumHit x = StoredForm(a);
  const TDrumHit y = StoredForm(b);
  return x.NumHits == y.NumHits && x.PatternLength == y.PatternLength &&
         x.Velocities == y.Velocities;
}

}  // namespace

TEditHitController::TEditHitController(TMainFormLogic& logic, const TGridMouseEditing& mouse,
                                       QWidget* window)
    : Logic(logic), Mouse(mouse), Dialog(std::make_unique<TRX_EditHitForm>(window)) {}

TEditHitController::~TEditHitController() = default;

bool TEditHitController::EditHitExecute() {
  TSong& song = Logic.Song();
  const int patternIndex = Mouse.PopupPattern();
  // The menu may have stayed open while playback moved on to another pattern.
  if (!Mouse.PopupCellCurrent() || patternIndex < 0 || patternIndex >= song.PatternCount())
    return false;
  TDrumPattern& pattern = *song.Patterns[patternIndex];
  const TGridCell cell = Mouse.PopupCell();
  const int track = cell.Row - 1;
  const int step = cell.Column - 1;
  // Row 1 of a pattern without tracks is only a placeholder.
  if (track < 0 || track >= pattern.TrackCount || step < 0 || step >= pattern.StepCount())
    return false;

  int head = step;
  {
    TDrumTrack& row = *pattern.Tracks[track];
    auto lock = row.LockHits();
    const TDrumHit* slot = row.Hits[step].get();
    if (!slot) return false;
    if (slot->TupletStart != -1) head = slot->TupletStart;
    if (head < 0 || head >= row.StepCount || !row.Hits[head]) return false;
    Dialog->EditedHit.Assign(*row.Hits[head]);
  }
  const TDrumHit original = Dialog->EditedHit;

  if (!TDialogRunner::Current().Run(*Dialog)) return false;
  const TDrumHit edited = Dialog->EditedHit;
  // Rewriting an unchanged hit would only cut a tuplet that is sounding.
  if (SameStoredHit(edited, original)) return false;

  bool written = false;
  // The edit runs within Push, once; later redos restore the hits it left.
  Logic.Push(new TPatternHitsCommand(Logic, patternIndex, QStringLiteral("Edit hit"),
                                     [track, head, edited, &written](TDrumPattern& target) {
                                       if (track < target.TrackCount)
                                         written = target.Tracks[track]->SetHit(head, edited) == 0;
                                     }));
  // False for a tuplet that would run past the last step: the track refused it and the
  // command, having changed nothing, was dropped without marking the song modified.
  return written;
}
