/*
 * Recomputes every command's enabled flag from five inputs. All flags start on, then groups are
 * switched off by the playback lock, by the editing mode, or when there are no unsaved changes,
 * undo steps or redo steps. The inputs are kept so that a caller can compare new inputs against
 * them before recomputing.
 */
#include "app/logic/CommandEnabling.h"

void TCommandEnabling::Update(const TInputs& inputs) {
  Current = inputs;
  // Filling with true first leaves every id not named below enabled, for example Stop, Exit and
  // ShowAboutForm.
  States.fill(true);
  auto set = [this](TCommandId id, bool on) { States[static_cast<int>(id)] = on; };
  // The lock comes from the caller's inputs, and the flags follow it for the two structural groups
  // below and for undo and redo.
  const bool unlocked = !inputs.PlaybackLocked;

  for (TCommandId id :
       {TCommandId::NewSong, TCommandId::OpenSong, TCommandId::SaveSongAs,
        TCommandId::ExportSongToWAV, TCommandId::ExportSongToMIDI, TCommandId::ImportMIDI,
        TCommandId::ShowOptionsForm, TCommandId::EditModeToggle, TCommandId::PlaySong,
        TCommandId::ResumeSong, TCommandId::PlayPattern, TCommandId::ResumePattern,
        TCommandId::PlayLooped, TCommandId::PatternList, TCommandId::SongSequenceList}) {
    set(id, unlocked);
  }
  // Changes of the song's structure wait for playback to end, whether the song or only a
  // pattern plays: in song mode the next entry may start any pattern at any moment.
  for (TCommandId id :
       {TCommandId::AddTrack, TCommandId::DeleteTrack, TCommandId::DeleteHit,
        TCommandId::AddPattern, TCommandId::AddCopiedPattern, TCommandId::DeletePattern,
        TCommandId::AddInstrument, TCommandId::DeleteInstrument, TCommandId::EditInstrument,
        TCommandId::SelectInstrument, TCommandId::PlaylistAddEntry, TCommandId::PlaylistDeleteEntry,
        TCommandId::PlaylistEditEntry, TCommandId::PatternMetreEdits}) {
    set(id, unlocked);
  }
  set(TCommandId::SaveSong, unlocked && inputs.Modified);

  // These follow EditingMode alone, not the lock: the logic turns the editing mode off itself when
  // playback starts.
  for (TCommandId id :
       {TCommandId::FillSelectionSingleHits, TCommandId::FillSelectionTuplets,
        TCommandId::CutSelection, TCommandId::CopySelection, TCommandId::PasteSelection,
        TCommandId::DeleteSelection, TCommandId::SelectAll, TCommandId::IncreaseVelocity,
        TCommandId::DecreaseVelocity}) {
    set(id, inputs.EditingMode);
  }

  set(TCommandId::Undo, unlocked && inputs.CanUndo);
  set(TCommandId::Redo, unlocked && inputs.CanRedo);
}
