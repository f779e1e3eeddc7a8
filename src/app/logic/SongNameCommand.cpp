/*
 * Renames the song as an undoable step, recording the old name on the first Apply and folding
 * later renames from the same nonzero session into one step.
 */
#include "app/logic/SongNameCommand.h"

#include "model/Song.h"

TSongNameCommand::TSongNameCommand(TMainFormLogic& logic, std::string name, int session)
    // The caption shows the name while the song has no file.
    : TSongCommand(logic, "Song name", SongSequenceList | Caption),
      Session(session),
      New(std::move(name)) {}

void TSongNameCommand::Apply(TSong& song) {
  // Only the first Apply compares and records Old; later redos just set New again.
  if (!Done) {
    Done = true;
    if (song.Name == New) {
      SetNothingChanged();
      return;
    }
    Old = song.Name;
  }
  song.Name = New;
}

void TSongNameCommand::Revert(TSong& song) {
  song.Name = Old;
}

int TSongNameCommand::id() const {
  return 0x534e;
}

bool TSongNameCommand::mergeWith(const QUndoCommand* other) {
  const auto* next = dynamic_cast<const TSongNameCommand*>(other);
  if (!next || next->isObsolete() || Session == 0 || next->Session != Session) return false;
  New = next->New;
  // Typed back to the starting name, the merged step changes nothing and is marked obsolete.
  if (New == Old) setObsolete(true);
  return true;
}
