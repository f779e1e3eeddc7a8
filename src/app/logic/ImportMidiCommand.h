#pragma once

#include <memory>

#include "app/logic/SongCommand.h"
#include "import/GrooveImporter.h"
#include "import/MidiContent.h"

// "Import MIDI...": the patterns, sequence entries and instruments made from a MIDI file's
// drum notes, appended to the song as one edit. Undo removes what was appended; redo imports
// again, which gives the same result on the same song.
class TImportMidiCommand : public TSongCommand {
 public:
  // `report` receives what the latest import made (it outlives the command on the stack).
  TImportMidiCommand(TMainFormLogic& logic, TMidiContent content, TGrooveImportOptions options,
                     std::shared_ptr<TGrooveImportReport> report);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  TMidiContent Content;
  TGrooveImportOptions Options;
  std::shared_ptr<TGrooveImportReport> Report;
  int PositionBefore = 0;
};
