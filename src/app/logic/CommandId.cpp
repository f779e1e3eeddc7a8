/*
 * Maps each command id to its own name by position in a table of CommandCount strings, used for
 * object names and messages.
 */
#include "app/logic/CommandId.h"

#include <array>

namespace {

// Entries must stay in the enum's order, since CommandName indexes by the id's value. Too many
// entries fail to compile; too few leave the last names empty.
constexpr std::array<std::string_view, CommandCount> Names{
    "ShowAboutForm",
    "ShowOptionsForm",
    "EditModeToggle",
    "DeleteSelection",
    "CutSelection",
    "CopySelection",
    "PasteSelection",
    "SelectAll",
    "FillSelectionSingleHits",
    "FillSelectionTuplets",
    "NewSong",
    "OpenSong",
    "SaveSong",
    "SaveSongAs",
    "ExportSongToWAV",
    "ExportSongToMIDI",
    "ImportMIDI",
    "Exit",
    "AddInstrument",
    "DeleteInstrument",
    "EditInstrument",
    "AddPattern",
    "DeletePattern",
    "AddCopiedPattern",
    "RandomizePattern",
    "PlaylistAddEntry",
    "PlaylistDeleteEntry",
    "PlaylistEditEntry",
    "AddTrack",
    "DeleteTrack",
    "SelectInstrument",
    "EditHit",
    "ResumeSong",
    "ResumePattern",
    "PlaySong",
    "PlayPattern",
    "Stop",
    "PlayLooped",
    "HitPanelToggleShow",
    "PatternPanelToggleShow",
    "SongPanelToggleShow",
    "IncreaseVelocity",
    "DecreaseVelocity",
    "TemplateSwitchToSingles",
    "TemplateSwitchToTuplets",
    "DeleteHit",
    "Undo",
    "Redo",
    "PatternList",
    "SongSequenceList",
    "PatternMetreEdits",
};

}  // namespace

std::string_view CommandName(TCommandId id) {
  const int index = static_cast<int>(id);
  // An out-of-range id, for example one cast from CommandCount or more, gives an empty view
  // instead of reading past the table.
  return index >= 0 && index < CommandCount ? Names[index] : std::string_view();
}
