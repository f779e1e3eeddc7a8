#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/CommandEnabling.h"
#include "app/logic/FileChooser.h"

class TDocumentObserver;
class TExportRunner;
class TMainFormView;
class TSong;
class TSongCommand;
struct SettingsType;

// The main window's application logic, free of widgets: the song it edits, the document
// commands with their questions and messages, the caption, the playback lock, the editing mode,
// which commands are enabled, and the undo stack.
//
// Questions and messages go through TPrompt::Current(); file names come from a TFileChooser;
// exports run through a TExportRunner; everything the window shows is told to a TMainFormView.
// All calls belong on the user-interface thread (the thread that created the object). The
// song's playback events, which the timer thread may raise, are posted to that thread and read
// the current state when they run.
//
// Modified is the undo stack's clean state: pushing an edit sets it, a successful save makes
// the current state the clean one, and undoing or redoing back to it clears it again.
class TMainFormLogic {
 public:
  TMainFormLogic(TMainFormView& view, TFileChooser& files, TExportRunner& exporter);
  // Stops the current pattern's step clock and all playback, then frees the song. Destroy it
  // before closing the audio engine.
  ~TMainFormLogic();
  TMainFormLogic(const TMainFormLogic&) = delete;
  TMainFormLogic& operator=(const TMainFormLogic&) = delete;

  TSong& Song() { return *SongPtr; }
  const TSong& Song() const { return *SongPtr; }

  // --- State ---
  int CurrentPattern() const { return Current; }
  bool Modified() const { return !Stack.isClean(); }
  bool EditingMode() const { return Editing; }
  bool EditingModeBeforePlayback() const { return EditingBeforePlayback; }
  bool PlaybackLocked() const { return Locked; }
  const TCommandEnabling& Commands() const { return Enabling; }
  bool Enabled(TCommandId id) const { return Enabling.Enabled(id); }
  // "Ruxbeat - [name *]", as last sent to the view.
  std::string Caption() const;

  // --- Start-up ---
  // Call once the window's actions and views exist: tells the view every command's enabled
  // state and the editing mode, then (later calls report changes only). With no file: the NewSong
  // command (no question: the song is new). With a file: loads it; a file that is not a song file
  // says nothing and leaves the fresh song, an error of the file system or a damaged file shows its
  // message. Then caption and views in the standard order.
  void StartUp(const std::optional<std::string>& songFile);

  // --- Document commands ---
  // Each asks its questions through the prompt and reports failures there. They return true
  // when they did what they were asked (false: cancelled, refused or failed).
  bool NewSong();
  bool OpenSong();
  // Opens the demo song (`demoFile`, where it was found; none: says it is not installed) after
  // the same question as OpenSong, as a song not saved anywhere yet: the demo is installed
  // read-only, so Save asks where to keep the user's own copy.
  bool OpenDemoSong(const std::optional<std::string>& demoFile);
  bool SaveSong();
  bool SaveSongAs();
  bool ExportSongToWAV();  // with the export fields of the global Settings
  // The song as a MIDI file, split and humanized as the export settings say.
  bool ExportSongToMIDI();
  // Adds the drum patterns of a chosen MIDI file and their sequence entries to the song, as
  // one undoable edit, and tells what was made and left out.
  bool ImportMidi();
  // The close question. True when the window may close. Playback is stopped before a save.
  bool CloseQuery();
  // Replaces the song with one recovered from a snapshot: `songBytes` (a song file's bytes)
  // belonging to `songFile` (empty: never saved). The song is modified, so the next Save
  // writes it to its own file. Asks to save unsaved changes first. Samples load as when a
  // file is opened. False when cancelled or when the bytes are no song (shown).
  bool OpenRecovered(const std::vector<std::uint8_t>& songBytes, const std::string& songFile);

  // Told of every change to the document (the autosaver); null for none.
  void SetObserver(TDocumentObserver* observer) { Observer = observer; }

  // --- Patterns and editing ---
  // Makes `index` (clamped to the song's patterns; 0 when there are none) the current pattern
  // and moves the step handler to it. The window's SelectPattern refreshes the views after.
  void SetCurrentPattern(int index);
  // The song's AddPattern with tracks for the instruments (one empty track when there are
  // none; at most 16) and a sequence entry of one pass at the end; the new pattern becomes
  // current. No views, no undo: the caller (new song, the Add pattern command) does those.
  // Returns the new pattern's index, or -1 when the song refused (playing, 101 patterns).
  int AppendPattern();
  // The EditModeToggle command: flips the editing mode; does nothing while playback is locked.
  void ToggleEditingMode();

  // --- Undo ---
  // Runs the command's edit and keeps it for undo (takes ownership). The caption and Save song
  // follow. Edits are accepted during playback too (the hit dialog may edit a playing pattern).
  void Push(TSongCommand* command);
  // Both refused while playback is locked or the song plays.
  void UndoEdit();
  void RedoEdit();
  QUndoStack& UndoStack() { return Stack; }
  // For a change made without a command: the song is modified and no earlier state can be
  // restored safely, so the undo history is dropped.
  void SongChangedOutsideUndo();
  // Called by a command whose first run changed the song beyond what it can undo; Push then
  // handles the change as one made outside the stack.
  void CommandWasIrreversible() { IrreversiblePush = true; }
  // Called by commands after they changed the song: refreshes the views named by `views`
  // (TSongCommand::TView flags) in the standard order.
  void RefreshViews(unsigned views);
  // Caption, then all four views, in the standard order.
  void RefreshAll();

  // --- Playback ---
  // The transport commands, one call into the song each.
  void PlaySong(bool resume);
  void PlayPattern(bool resume);  // the current pattern
  void Stop();
  // Asked before PlaySong and PlayPattern start playback; false refuses it (an output that
  // cannot sound: playback would run on in silence).
  void SetPlayGate(std::function<bool()> gate) { PlayGate = std::move(gate); }
  void TogglePlayLooped();  // ignored while playing
  // The song's playback events (already on this thread; the song's own events are connected to
  // them by the constructor). Each sets the locked or unlocked state outright: a repeated
  // event changes nothing, and a stop that arrives while the song plays again is ignored (the
  // new playback's own stop will come).
  void PlaybackStarted();
  void PlaybackStopped();

  // The backup count of ApplyOptions: the BackupsTable row of `settings.SaveNumBackups`, when
  // that is a row; otherwise the song's count stays.
  void ApplyNumBackups(const SettingsType& settings);

  // What the save and export dialogs show next: this song's last choice; when it has none, the
  // save dialog shows the song's own file (its name made a file name at home for a song never
  // saved) and the export dialogs its name in its folder (at home for a song never saved).
  std::string SaveDialogFileName() const;
  std::string ExportDialogFileName() const;
  std::string MidiDialogFileName() const;

 private:
  void ConnectSongEvents();
  void UpdateCaption();
  TCommandEnabling::TInputs EnablingInputs() const;
  void UpdateCommands();
  void SetEditingMode(bool on);
  void MoveStepHandler(int patternIndex);
  void ClearUndo();
  // Asks `question` when there are unsaved changes; "Yes" stops playback (saving is refused
  // while the song plays) and saves. True when the command may go on.
  bool AskToSave(const std::string& question);
  bool SaveTo(const std::string& fileName);
  // Loads `fileName` into the song and resets the document state; reports a failure. `asNew`:
  // the song then has no file of its own, as if it had never been saved.
  bool LoadSong(const std::string& fileName, bool asNew = false);
  void AfterSongReplaced();
  std::string ExportStartName() const;
  void ShowError(const std::string& text);

  TMainFormView& View;
  TFileChooser& Files;
  TExportRunner& Exporter;
  std::unique_ptr<TSong> SongPtr;
  // Context of the posted song events: its destruction drops the ones not yet run.
  std::unique_ptr<QObject> EventContext;
  QUndoStack Stack;
  TCommandEnabling Enabling;

  int Current = 0;
  bool Editing = true;
  bool EditingBeforePlayback = true;
  bool Locked = false;
  std::string LastCaption;
  bool Quiet = false;  // the undo stack's signals are ignored while set
  bool IrreversiblePush = false;
  std::string OpenDialogChoice;
  std::string SaveDialogChoice;
  std::string ExportDialogChoice;
  std::string MidiDialogChoice;
  std::string MidiImportChoice;
  TDocumentObserver* Observer = nullptr;
  std::function<bool()> PlayGate;
};
