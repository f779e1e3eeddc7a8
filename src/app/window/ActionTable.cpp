/*
 * Builds the fixed list of the main window's commands and hands it out through MainActionTable.
 * Each entry carries its name, category, menu and tool-bar text, hint, keys and check state. The
 * list is built once and then shared read-only, in the order written here.
 */
#include "app/window/ActionTable.h"

namespace {

// Wraps a key code combined with modifier flags, such as Ctrl | Qt::Key_S, into the sequence of a
// single key press.
QKeySequence Key(int combination) {
  return QKeySequence(combination);
}

// Entries that leave out the last fields take the defaults: no keys, not checkable, not checked.
// An entry may list several keys, as Redo does with Ctrl+Shift+Z and Ctrl+Y, and the velocity
// commands with three each.
std::vector<TActionEntry> BuildTable() {
  using Q = QList<QKeySequence>;
  // The modifiers are taken as plain int so that they combine by | with a key code into the int
  // Key takes; Ctrl | Alt | Qt::Key_Q, for instance, is Exit's key.
  constexpr int Ctrl = Qt::CTRL;
  // Alt combinations serve the fill commands, the panel toggles and the velocity keys; Ctrl+Alt
  // appears on Resume song, Play song and Exit.
  constexpr int Alt = Qt::ALT;
  // Shift appears only in Increase velocity and Redo.
  constexpr int Shift = Qt::SHIFT;
  // Keypad marks a key as one on the numeric keypad; Decrease velocity lists the slash both with
  // and without it.
  constexpr int Keypad = Qt::KeypadModifier;
  // Seven entries are checkable: Editing mode and the three panel toggles start checked, and Play
  // looped, Record and Metronome start unchecked. The entries with an empty category are About,
  // Options and the two template switches, whose keys are plain function keys.
  return {
      {"ShowAboutForm", "", "&About...", "About...", "", {}},
      {"ShowOptionsForm", "", "&Options...", "Options...", "", {}},
      {"EditModeToggle", "Edit", "&Editing mode", "Editing mode", "Toggle editing mode",
       Q{Key(Ctrl | Qt::Key_E)}, true, true},
      {"DeleteSelection", "Edit", "&Delete", "Delete", "Delete current selection",
       Q{Key(Ctrl | Qt::Key_Delete)}},
      {"CutSelection", "Edit", "&Cut", "Cut", "Cut current selection", Q{Key(Ctrl | Qt::Key_X)}},
      {"CopySelection", "Edit", "C&opy", "Copy", "Copy current selection",
       Q{Key(Ctrl | Qt::Key_C)}},
      {"PasteSelection", "Edit", "&Paste", "Paste", "Paste current selection",
       Q{Key(Ctrl | Qt::Key_V)}},
      {"SelectAll", "Edit", "&SelectAll", "SelectAll", "Select all hits in pattern",
       Q{Key(Ctrl | Qt::Key_A)}},
      {"FillSelectionSingleHits", "Edit", "&Fill with single hits", "Fill with single hits",
       "Fill selection with single hits from template", Q{Key(Alt | Qt::Key_S)}},
      {"FillSelectionTuplets", "Edit", "F&ill with tuplets", "Fill with tuplets",
       "Fill selection with tuplets from template", Q{Key(Alt | Qt::Key_T)}},
      {"NewSong", "File", "&New song", "New song", "New song", Q{Key(Ctrl | Qt::Key_N)}},
      {"OpenSong", "File", "&Open song", "Open song", "Open song", Q{Key(Ctrl | Qt::Key_O)}},
      // Beyond the command list above: the demo song that comes with the program.
      {"OpenDemoSong", "File", "Open &demo song", "Open demo song", "Open the demo song", {}},
      {"SaveSong", "File", "&Save song", "Save song", "Save song", Q{Key(Ctrl | Qt::Key_S)}},
      {"SaveSongAs", "File", "S&ave song as...", "Save song as...", "Save song as...", {}},
      {"ExportSongToWAV", "File", "&Export to WAV...", "Export to WAV...",
       "Export song to WAV file...", Q{Key(Qt::Key_F12)}},
      {"ExportSongToMIDI",
       "File",
       "Export to &MIDI...",
       "Export to MIDI...",
       "Export song to MIDI file...",
       {}},
      {"ImportMIDI",
       "File",
       "&Import MIDI...",
       "Import MIDI...",
       "Import drum patterns from a MIDI file...",
       {}},
      {"Exit", "File", "E&xit", "Exit", "Quit program", Q{Key(Ctrl | Alt | Qt::Key_Q)}},
      {"AddInstrument", "Instrument", "Add instrument", "Add instrument", "", {}},
      {"DeleteInstrument", "Instrument", "Delete instrument", "Delete instrument", "", {}},
      {"EditInstrument", "Instrument", "Edit instrument", "Edit instrument", "", {}},
      {"AddPattern", "Pattern", "Add pattern", "Add pattern", "", {}},
      {"DeletePattern", "Pattern", "Delete pattern", "Delete pattern", "", {}},
      {"AddCopiedPattern",
       "Pattern",
       "Add copy of current pattern",
       "Add copy of current pattern",
       "",
       {}},
      {"RandomizePattern", "Pattern", "Randomize pattern", "Randomize pattern", "", {}},
      {"PlaylistAddEntry", "Song", "Add entry", "Add entry", "", {}},
      {"PlaylistDeleteEntry", "Song", "Delete entry", "Delete entry", "", {}},
      {"PlaylistEditEntry", "Song", "Edit entry", "Edit entry", "", {}},
      {"AddTrack", "Track", "Add track", "Add track", "", {}},
      {"DeleteTrack", "Track", "Delete track", "Delete track", "", {}},
      {"SelectInstrument", "Track", "Select instrument", "Select instrument", "", {}},
      {"EditHit", "Track", "Edit hit", "Edit hit", "", {}},
      {"ResumeSong", "Transport", "&Resume song", "Resume song", "Resume playback of song",
       Q{Key(Ctrl | Alt | Qt::Key_R)}},
      {"ResumePattern", "Transport", "R&esume pattern", "Resume pattern",
       "Resume playback of current pattern", Q{Key(Ctrl | Qt::Key_P)}},
      {"PlaySong", "Transport", "&Play song", "Play song", "Play song from the beginning",
       Q{Key(Ctrl | Alt | Qt::Key_P)}},
      // Ctrl+P is Resume pattern's alone: one key on two actions would run neither.
      {"PlayPattern",
       "Transport",
       "P&lay pattern",
       "Play pattern",
       "Play current pattern from the beginning",
       {}},
      {"Stop", "Transport", "&Stop", "Stop", "Stop playback", Q{Key(Ctrl | Qt::Key_Space)}},
      {"PlayLooped", "Transport", "Pl&ay looped", "Play looped",
       "Toggle looping of current pattern / song", Q{Key(Ctrl | Qt::Key_L)}, true, false},
      // Beyond the command list above: recording from the MIDI input and the click.
      {"RecordMidi", "Transport", "&Record", "Record",
       "Record notes from the MIDI input into the current pattern, played looped",
       Q{Key(Ctrl | Qt::Key_R)}, true, false},
      {"Metronome", "Transport", "&Metronome", "Metronome", "Click on every beat while playing",
       Q{Key(Ctrl | Qt::Key_M)}, true, false},
      {"HitPanelToggleShow", "View", "Hit panel", "Hit panel", "", Q{Key(Alt | Qt::Key_F1)}, true,
       true},
      {"PatternPanelToggleShow", "View", "Pattern panel", "Pattern panel", "",
       Q{Key(Alt | Qt::Key_F2)}, true, true},
      {"SongPanelToggleShow", "View", "Song panel", "Song panel", "", Q{Key(Alt | Qt::Key_F3)},
       true, true},
      // The main keyboard's plus shares its key with "=", and which of the two needs Shift
      // depends on the layout: both answer.
      {"IncreaseVelocity", "Edit", "Increase velocity", "Increase velocity",
       "Increase velocity of selected hits",
       Q{Key(Alt | Qt::Key_Equal), Key(Alt | Qt::Key_Plus), Key(Alt | Shift | Qt::Key_Plus)}},
      // Laptops have no keypad: Alt+- answers as well as the keypad's divide key, which some
      // systems report without the keypad flag.
      {"DecreaseVelocity", "Edit", "Decrease velocity", "Decrease velocity",
       "Decrease velocity of selected hits",
       Q{Key(Alt | Keypad | Qt::Key_Slash), Key(Alt | Qt::Key_Slash), Key(Alt | Qt::Key_Minus)}},
      {"TemplateSwitchToSingles", "", "TemplateSwitchToSingles", "TemplateSwitchToSingles", "",
       Q{Key(Qt::Key_F9)}},
      {"TemplateSwitchToTuplets", "", "TemplateSwitchToTuplets", "TemplateSwitchToTuplets", "",
       Q{Key(Qt::Key_F10)}},
      {"DeleteHit", "Track", "Delete hit", "Delete hit", "", {}},
      // Beyond the command list above: the window's undo stack.
      {"Undo", "Edit", "&Undo", "Undo", "Undo the last edit", Q{Key(Ctrl | Qt::Key_Z)}},
      {"Redo", "Edit", "&Redo", "Redo", "Redo the last undone edit",
       Q{Key(Ctrl | Shift | Qt::Key_Z), Key(Ctrl | Qt::Key_Y)}},
  };
}

}  // namespace

// The function-local static is built on the first call, which C++ makes thread-safe, and lives
// until the program ends. The reference returned therefore stays valid, and every caller sees the
// same entries.
const std::vector<TActionEntry>& MainActionTable() {
  static const std::vector<TActionEntry> table = BuildTable();
  return table;
}
