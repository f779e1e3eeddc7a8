#pragma once

#include <string_view>

// The commands of the main window whose enabled state the application logic decides, plus the
// two grids that playback locks. One QAction (or widget) per id in the window; CommandName
// gives the action's object name.
enum class TCommandId {
  ShowAboutForm,
  ShowOptionsForm,
  EditModeToggle,
  DeleteSelection,
  CutSelection,
  CopySelection,
  PasteSelection,
  SelectAll,
  FillSelectionSingleHits,
  FillSelectionTuplets,
  NewSong,
  OpenSong,
  SaveSong,
  SaveSongAs,
  ExportSongToWAV,
  ExportSongToMIDI,
  ImportMIDI,
  Exit,
  AddInstrument,
  DeleteInstrument,
  EditInstrument,
  AddPattern,
  DeletePattern,
  AddCopiedPattern,
  RandomizePattern,
  PlaylistAddEntry,
  PlaylistDeleteEntry,
  PlaylistEditEntry,
  AddTrack,
  DeleteTrack,
  SelectInstrument,
  EditHit,
  ResumeSong,
  ResumePattern,
  PlaySong,
  PlayPattern,
  Stop,
  PlayLooped,
  HitPanelToggleShow,
  PatternPanelToggleShow,
  SongPanelToggleShow,
  IncreaseVelocity,
  DecreaseVelocity,
  TemplateSwitchToSingles,
  TemplateSwitchToTuplets,
  DeleteHit,
  Undo,
  Redo,
  // Widgets, not actions: disabled while something plays.
  PatternList,
  SongSequenceList,
  // The pattern's beats and steps-per-beat editors: they change its step count.
  PatternMetreEdits,
};

inline constexpr int CommandCount = static_cast<int>(TCommandId::PatternMetreEdits) + 1;

// "NewSong", "PatternList", ...: the id's own name, for object names and messages.
std::string_view CommandName(TCommandId id);
