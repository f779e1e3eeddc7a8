#include "app/logic/CommandEnabling.h"

void TCommandEnabling::Update(const TInputs& inputs) {
  Current = inputs;
  States.fill(true);
  auto set = [this](TCommandId id, bool on) { States[static_cast<int>(id)] = on; };
  const bool unlocked = !inputs.PlaybackLocked;

  for (TCommandId id :
       {TCommandId::NewSong, TCommandId::OpenSong, TCommandId::SaveSongAs,
        TCommandId::ExportSongToWAV, TCommandId::ExportSongToMIDI, TCommandId::ShowOptionsForm,
        TCommandId::EditModeToggle, TCommandId::PlaySong, TCommandId::ResumeSong,
        TCommandId::PlayPattern, TCommandId::ResumePattern, TCommandId::PlayLooped,
        TCommandId::PatternList, TCommandId::SongSequenceList}) {
    set(id, unlocked);
  }
  set(TCommandId::SaveSong, unlocked && inputs.Modified);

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
