/*
 * Undoable MIDI import. Apply runs the groove importer on the song and writes its report into the
 * shared object the caller reads afterwards. Revert removes the counted additions from the ends of
 * the song's lists.
 */
#include "app/logic/ImportMidiCommand.h"

#include "model/Song.h"

TImportMidiCommand::TImportMidiCommand(TMainFormLogic& logic, TMidiContent content,
                                       TGrooveImportOptions options,
                                       std::shared_ptr<TGrooveImportReport> report)
    : TSongCommand(logic, "Import MIDI", PatternList | SongSequenceList | InstrumentList),
      Content(std::move(content)),
      Options(std::move(options)),
      Report(std::move(report)) {}

void TImportMidiCommand::Apply(TSong& song) {
  PositionBefore = song.SequencePosition;
  *Report = TGrooveImporter::Import(Content, Options, song);
  // No added pattern means the command changes nothing, whatever the report says otherwise.
  if (Report->PatternsAdded == 0) SetNothingChanged();
}

void TImportMidiCommand::Revert(TSong& song) {
  // Everything was appended: take it from the ends, entries first.
  for (int e = 0; e < Report->EntriesAdded; ++e) song.DeleteSequenceEntry(song.SequenceLength - 1);
  // The counts come from the latest Apply, so each redo's report drives the next undo.
  for (int p = 0; p < Report->PatternsAdded; ++p) song.DeletePattern(song.PatternCount() - 1);
  for (int i = 0; i < Report->InstrumentsAdded; ++i)
    song.DeleteInstrument(song.InstrumentCount() - 1);
  song.SetSequencePosition(PositionBefore);
}
