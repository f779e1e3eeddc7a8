#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include "app/grid/HitTemplate.h"
#include "app/grid/VelocityRandomizer.h"
#include "app/logic/MainFormView.h"
#include "midi/MidiInputPort.h"
#include "model/MidiNoteRouter.h"
#include "model/PadPlayer.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QUndoStack;
class TAutosaver;
class TEditHitController;
class TExportRunner;
class TFileChooser;
class TGridKeys;
class TGridMouseEditing;
class THitTemplatePanel;
class TInstrumentsController;
class TLiveRecording;
class TMetronome;
class TMainFormLogic;
class TOutputLossWatch;
class TPatternPanel;
class TPatternPanelController;
class TPlaybackOutputs;
class TSelectionCommands;
class TSequenceListController;
class TSong;
class TSongPanel;
class TStepForwarders;

// The program's one document window. The song, the document commands and the playback lock
// live in TMainFormLogic; this window shows them: every command as an action in the menu bar,
// the two tool bars and the popup menus, the three panels laid out over a tiled texture, the
// caption, and the play cursor that follows the current pattern.
class TRX_MainForm : public QMainWindow, private TMainFormView {
  Q_OBJECT
 public:
  // `songFile`, when given, is opened at start-up (the program's first argument); otherwise
  // the window starts on a new song.
  explicit TRX_MainForm(const std::optional<std::string>& songFile = std::nullopt,
                        QWidget* parent = nullptr);
  // Stops playback, frees the song, then closes the audio output.
  ~TRX_MainForm() override;

  TMainFormLogic& Logic() { return *FormLogic; }
  TSong& Song();
  int CurrentPattern() const;

  // The action of the command table with this name ("PlayPattern"), or null.
  QAction* Action(const QString& name) const;
  // The popup menus by name ("PatternListPopupMenu"), for the panels to open.
  QMenu* PopupMenu(const QString& name) const;

  THitTemplatePanel& HitTemplatePanel() const { return *HitPanel; }
  TPatternPanel& PatternPanel() const { return *PatternsPanel; }
  TSongPanel& SongPanel() const { return *SongsPanel; }
  QToolBar& FileEditToolBar() const { return *FileEditBar; }
  QToolBar& TransportToolbar() const { return *TransportBar; }
  // The status bar's one panel (the grid writes what lies under the pointer).
  QLabel& StatusPanel() const { return *StatusText; }

  // Makes `index` the current pattern and shows it.
  void SelectPattern(int index);
  // Brings the window in line with the settings.
  void ApplyOptions();
  // Places the three panels; runs on every change of the window's size.
  void LayoutPanels();

  // At start-up: offers the unsaved work of windows that ended without saving (the recovery
  // dialog), and opens the song the user recovers. Does nothing when there is none.
  void OfferRecovery();
  // Keeps the recovery snapshot of this window's unsaved work.
  TAutosaver& Autosaver() { return *Autosave; }

  // What a click in an empty hit cell places (the hit template panel's values).
  THitTemplate& HitTemplate() { return Template; }
  // The grid's mouse handling, with the pop-up cell of its last right click.
  TGridMouseEditing& GridMouseEditing() { return *GridMouse; }
  // The instrument list and dialogs with their commands.
  TInstrumentsController& Instruments() { return *InstrumentsControl; }
  // The commands on the grid's selection, with the hit clipboard.
  TSelectionCommands& SelectionCommands() { return *Selection; }

  // The song sequence panel's behaviour (the list, its commands and the entry dialog).
  TSequenceListController& SequenceList() const { return *SequenceControl; }

  // The step the play cursor shows: the current pattern's position as of the last step event.
  int PlayCursorStep() const { return PlayCursor; }

  // A note-on from the MIDI input, on this thread: the matching instrument sounds at once, and
  // while recording the note is placed in the pattern.
  void MidiNoteArrived(const TMidiNoteIn& in);
  // Recording from the MIDI input and the metronome (the Record and Metronome toggles).
  TLiveRecording& LiveRecording() { return *Live; }

 signals:
  // A posted step event ran: the play cursor moved to `step` of the current pattern.
  void PlayCursorMoved(int step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // TMainFormView.
  void CaptionChanged(const std::string& caption) override;
  void RefreshPatternList() override;
  void RefreshPatternGrid() override;
  void RefreshSongSequenceList() override;
  void RefreshInstrumentList() override;
  void StepHandlerMoved(int patternIndex) override;
  void EditingModeChanged(bool on) override;
  void CommandEnabledChanged(TCommandId id, bool enabled) override;
  void SequencePositionChanged() override;
  void CancelPendingCut() override;
  void PlaybackEnded() override;
  void StatusMessage(const std::string& text) override;

  // Enables or disables a list that playback locks, never letting the focus fall into the
  // edit field after it.
  void SetListEnabled(QWidget& list, bool enabled);
  void CreateActions();
  void CreateMenus();
  void CreatePanels();
  void PlaceFromSettings();
  void RenewBackgrounds();
  void ConnectCommands();
  void ConnectGrid();
  void SyncCommandStates();
  void StoreWindowBounds();
  void PatternStepped();
  void TogglePanel(QWidget& panel, QAction& action);
  // Runs a document command; an error that escapes it is shown with its message.
  void RunGuarded(const std::function<void()>& command);
  // Opens the MIDI input the settings name (once per setting); a port that is not there leaves
  // one line in the status bar.
  void ApplyMidiInput();
  // The Record toggle: starts a pass (and looped playback of the current pattern, when nothing
  // plays) or ends the one running.
  void ToggleRecord();
  // Every pattern's step clock reports its ticks to the recording and the metronome.
  void ConnectTicks();
  // The Record toggle is offered only with "Record from MIDI input" on; it says why otherwise.
  void ApplyRecordOptions();

  std::unique_ptr<TFileChooser> Files;
  std::unique_ptr<TExportRunner> Exporter;
  std::unique_ptr<TMainFormLogic> FormLogic;
  std::unique_ptr<TAutosaver> Autosave;
  std::unique_ptr<TStepForwarders> Steps;
  THitTemplate Template;
  TVelocityRandomizer Randomizer;
  std::unique_ptr<TGridMouseEditing> GridMouse;
  std::unique_ptr<TGridKeys> GridKeyState;
  std::unique_ptr<TEditHitController> HitEditor;
  std::unique_ptr<TPatternPanelController> PatternControl;
  std::unique_ptr<TSelectionCommands> Selection;
  std::unique_ptr<TInstrumentsController> InstrumentsControl;
  std::map<QString, QAction*> Actions;
  std::map<QString, QMenu*> Popups;
  QToolBar* FileEditBar = nullptr;
  QToolBar* TransportBar = nullptr;
  QLabel* StatusText = nullptr;
  THitTemplatePanel* HitPanel = nullptr;
  TPatternPanel* PatternsPanel = nullptr;
  TSongPanel* SongsPanel = nullptr;
  QImage TopTile;
  QImage BottomTile;
  QPixmap TopBackground;
  QPixmap BottomBackground;
  int TopHeight = 0;  // of the menu bar and the two tool bars
  bool LayoutReady = false;
  int PlayCursor = 0;
  std::unique_ptr<TSequenceListController> SequenceControl;
  // Before MidiInput: the input's thread, which plays the pads, ends before they go.
  TPadPlayer Pads;
  std::unique_ptr<TMidiInputPort> MidiInput;
  std::string MidiInputSource;  // the setting MidiInput was opened for
  TMidiNoteRouter MidiRouter;
  std::unique_ptr<TMetronome> Click;
  std::unique_ptr<TLiveRecording> Live;
  // A JACK server that stops takes the outputs with it: noticed by polling their flags.
  std::unique_ptr<TPlaybackOutputs> Outputs;
  std::unique_ptr<TOutputLossWatch> LossWatch;
  QPointer<QWidget> ListFocusedBeforeLock;  // the locked list that had the focus
};
