#include "app/window/MainForm.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/dialogs/RecoveryDialog.h"
#include "app/grid/GridKeys.h"
#include "app/grid/GridMouseEditing.h"
#include "app/grid/GridStatusText.h"
#include "app/grid/PatternGrid.h"
#include "app/grid/SelectionCommands.h"
#include "app/logic/Caption.h"
#include "app/logic/CommandId.h"
#include "app/logic/LiveRecording.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/OutputLossWatch.h"
#include "app/logic/PanelLayout.h"
#include "app/panels/HitTemplatePanel.h"
#include "app/panels/PatternPanel.h"
#include "app/panels/PatternPanelController.h"
#include "app/panels/PatternProperties.h"
#include "app/panels/SequenceListController.h"
#include "app/panels/SongPanel.h"
#include "app/panels/SongSequenceList.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/RecoverySlot.h"
#include "app/window/ActionTable.h"
#include "app/window/DialogLaunchers.h"
#include "app/window/EditHitController.h"
#include "app/window/FileDialogChooser.h"
#include "app/window/InstrumentsController.h"
#include "app/window/ProcessOutputs.h"
#include "app/window/StepForwarders.h"
#include "app/window/WindowExportRunner.h"
#include "app/window/WindowLook.h"
#include "audio/Metronome.h"
#include "audio/MidiStartup.h"
#include "audio/Prompt.h"
#include "engine/AudioEngine.h"
#include "graphics/ActionIcons.h"
#include "graphics/Bitmaps.h"
#include "midi/MidiSystem.h"
#include "model/DemoSong.h"
#include "model/RuxbeatGlobal.h"
#include "model/Song.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "settings/WindowPlacement.h"

namespace {

// Design heights of the bars: the panels' arithmetic and the minimum size assume them.
constexpr int MenuBarHeight = 24;
constexpr int ToolBarHeight = 27;
// The smallest client area that still shows the hit template group and the two panel rows.
constexpr int MinimumClientWidth = 882;
constexpr int MinimumClientHeight = 605;

// The bars show the window's texture through: their style would fill them with a plain colour.
void ShowTextureThrough(QWidget& bar) {
  QPalette palette = bar.palette();
  palette.setBrush(QPalette::Window, Qt::transparent);
  bar.setPalette(palette);
  bar.setAutoFillBackground(false);
}

void AddActions(QWidget& target, const std::map<QString, QAction*>& actions,
                std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (QString(name) == "-") {
      auto* separator = new QAction(&target);
      separator->setSeparator(true);
      target.addAction(separator);
    } else {
      target.addAction(actions.at(name));
    }
  }
}

}  // namespace

TRX_MainForm::TRX_MainForm(const std::optional<std::string>& songFile, QWidget* parent)
    : QMainWindow(parent) {
  setObjectName("RX_MainForm");
  setFont(WindowFont());
  // Popup menus and dialogs are windows of their own; they take the window's font too.
  setAttribute(Qt::WA_WindowPropagation);
  // Every pixel is painted from the backgrounds; erasing first would only flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContextMenuPolicy(Qt::NoContextMenu);

  CreateActions();
  CreateMenus();
  CreatePanels();
  setMinimumSize(MinimumClientWidth, MinimumClientHeight);
  PlaceFromSettings();

  // Resource 2 lies behind the bars, resource 1 behind everything else.
  TopTile = LoadBitmapResource(2);
  BottomTile = LoadBitmapResource(1);

  Files = std::make_unique<TFileDialogChooser>(this);
  Exporter = std::make_unique<TWindowExportRunner>(this);
  Steps = std::make_unique<TStepForwarders>(*this, [this] { PatternStepped(); });
  TMainFormView& view = *this;
  FormLogic = std::make_unique<TMainFormLogic>(view, *Files, *Exporter);
  Click = std::make_unique<TMetronome>();
  Click->Load();
  Click->SetOn(Settings.Metronome);
  Live = std::make_unique<TLiveRecording>(*FormLogic, *Click);
  ConnectTicks();
  Outputs = std::make_unique<TProcessOutputs>();
  LossWatch = std::make_unique<TOutputLossWatch>(
      *Outputs, [this] { FormLogic->Stop(); },
      [this](const std::string& text) { statusBar()->showMessage(QString::fromStdString(text)); });
  FormLogic->SetPlayGate([this] { return LossWatch->MayPlay(); });
  auto* lossTimer = new QTimer(this);
  connect(lossTimer, &QTimer::timeout, this, [this] { LossWatch->Poll(Song().Playing); });
  lossTimer->start(TOutputLossWatch::PollMilliseconds);
  const std::string recoveryFolder = TRecoveryFolder::Default();
  Autosave = std::make_unique<TAutosaver>(*FormLogic, TRecoverySlot::Create(recoveryFolder));
  FormLogic->SetObserver(Autosave.get());
  // Work that cannot be kept for recovery is said, and stays said until a snapshot is written.
  connect(Autosave.get(), &TAutosaver::WriteErrorChanged, this, [this](const QString& error) {
    if (error.isEmpty())
      statusBar()->clearMessage();
    else
      statusBar()->showMessage("Autosave failed: " + error);
  });
  SyncCommandStates();
  ConnectCommands();
  ConnectGrid();
  PatternControl = std::make_unique<TPatternPanelController>(*this, [this] { CancelPendingCut(); });
  InstrumentsControl = std::make_unique<TInstrumentsController>(
      *this, *FormLogic, *SongsPanel->InstrumentList(), *Popups.at("InstrumentsPopupMenu"),
      [this](const char* name) { return Action(name); }, [this] { return GridMouse->PopupCell(); });

  RunGuarded([&] { FormLogic->StartUp(songFile); });
  ApplyOptions();
  if (Autosave->Enabled() && !Autosave->Slot())
    statusBar()->showMessage(
        QString::fromStdString("Autosave failed: cannot use the folder " + recoveryFolder));
  LayoutReady = true;
  LayoutPanels();
}

TRX_MainForm::~TRX_MainForm() {
  // No note from the MIDI input is posted any more.
  MidiInput.reset();
  // Playback ends and the song goes before the output closes; the forwarders are silenced
  // first so that nothing of the last moments is posted to a window being torn down.
  Steps->Mute();
  // The grid outlives these members (child widgets go last) and still reports focus changes
  // while it is torn down.
  PatternsPanel->PatternGrid()->disconnect(this);
  HitEditor.reset();
  Selection.reset();
  GridMouse.reset();
  SequenceControl.reset();
  PatternControl.reset();
  InstrumentsControl.reset();
  // The last snapshot write ends before the song it copied goes.
  FormLogic->SetObserver(nullptr);
  Autosave.reset();
  // A pass still running is not kept: the window's undo history goes with it.
  Live->Abandon();
  FormLogic.reset();
  // The patterns, whose ticks reached these, are gone.
  Live.reset();
  Click.reset();
  Steps.reset();
  TAudioEngine::Instance().Free();
}

TSong& TRX_MainForm::Song() {
  return FormLogic->Song();
}

int TRX_MainForm::CurrentPattern() const {
  return FormLogic->CurrentPattern();
}

QAction* TRX_MainForm::Action(const QString& name) const {
  auto found = Actions.find(name);
  return found == Actions.end() ? nullptr : found->second;
}

QMenu* TRX_MainForm::PopupMenu(const QString& name) const {
  auto found = Popups.find(name);
  return found == Popups.end() ? nullptr : found->second;
}

void TRX_MainForm::CreateActions() {
  for (const TActionEntry& entry : MainActionTable()) {
    auto* action = new QAction(QString::fromUtf8(entry.Caption), this);
    action->setObjectName(entry.Name);
    action->setIconText(QString::fromUtf8(entry.ToolCaption));
    action->setProperty("category", QString::fromUtf8(entry.Category));
    action->setToolTip(QString::fromUtf8(entry.Hint));
    action->setStatusTip(QString::fromUtf8(entry.Hint));
    action->setIcon(ActionIcon(entry.Name));
    action->setShortcuts(entry.Keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(entry.Checkable);
    action->setChecked(entry.Checked);
    // In a menu the style shows a ticked icon only as a thin frame; a check mark reads at once.
    if (entry.Checkable) action->setIconVisibleInMenu(false);
    // Shortcuts work whether or not the action is on a visible menu or bar.
    addAction(action);
    Actions.emplace(entry.Name, action);
  }
}

void TRX_MainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("RX_MainMenu");
  bar->setFixedHeight(MenuBarHeight);
  ShowTextureThrough(*bar);

  QMenu* file = bar->addMenu("&File");
  AddActions(*file, Actions,
             {"NewSong", "OpenSong", "OpenDemoSong", "-", "SaveSong", "SaveSongAs", "-",
              "ExportSongToWAV", "ExportSongToMIDI", "-", "ImportMIDI", "-", "Exit"});
  QMenu* edit = bar->addMenu("&Edit");
  AddActions(*edit, Actions,
             {"Undo", "Redo", "-", "EditModeToggle", "-", "CutSelection", "CopySelection",
              "PasteSelection", "DeleteSelection", "SelectAll", "-", "FillSelectionSingleHits",
              "FillSelectionTuplets", "-", "IncreaseVelocity", "DecreaseVelocity"});
  QMenu* view = bar->addMenu("&View");
  AddActions(*view, Actions,
             {"HitPanelToggleShow", "PatternPanelToggleShow", "SongPanelToggleShow"});
  // Items of the bar itself: a menu bar shows an action's icon instead of its text, so these
  // two are shown by text-only stand-ins that follow and run the real actions.
  for (const char* name : {"ShowOptionsForm", "ShowAboutForm"}) {
    QAction* command = Actions.at(name);
    QAction* item = bar->addAction(command->text());
    item->setObjectName(QString(name) + "BarItem");
    connect(item, &QAction::triggered, command, &QAction::trigger);
    auto follow = [item, command] {
      item->setText(command->text());
      item->setEnabled(command->isEnabled());
    };
    connect(command, &QAction::changed, item, follow);
    follow();
  }

  auto newBar = [this](const char* name) {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(name);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFixedHeight(ToolBarHeight);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ShowTextureThrough(*toolBar);
    addToolBar(Qt::TopToolBarArea, toolBar);
    return toolBar;
  };
  FileEditBar = newBar("RX_FileEditToolBar");
  AddActions(*FileEditBar, Actions,
             {"NewSong", "OpenSong", "SaveSong", "-", "EditModeToggle", "-", "CutSelection",
              "CopySelection", "PasteSelection", "DeleteSelection", "-", "FillSelectionSingleHits",
              "-", "FillSelectionTuplets"});
  for (const char* iconOnly : {"NewSong", "OpenSong", "SaveSong"}) {
    if (auto* button =
            qobject_cast<QToolButton*>(FileEditBar->widgetForAction(Actions.at(iconOnly))))
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  addToolBarBreak(Qt::TopToolBarArea);
  TransportBar = newBar("RX_TransportToolbar");
  AddActions(*TransportBar, Actions,
             {"PlaySong", "ResumeSong", "-", "PlayPattern", "ResumePattern", "-", "Stop", "-",
              "PlayLooped", "-", "RecordMidi", "Metronome"});

  // A ticked command ("Editing mode", "Play looped") shows as a clearly pressed button; the
  // style's own checked look is a faint highlight over the texture.
  for (QToolBar* toolBar : {FileEditBar, TransportBar})
    toolBar->setStyleSheet(
        QStringLiteral("QToolButton:checked { background-color: rgba(222, 89, 4, 110);"
                       " border: 1px solid rgb(110, 44, 2); border-radius: 2px; }"));

  // The bars are transparent; their separators are drawn from the window colour, so they get
  // a solid one back.
  for (QToolBar* toolBar : {FileEditBar, TransportBar}) {
    for (QAction* action : toolBar->actions()) {
      QWidget* separator = action->isSeparator() ? toolBar->widgetForAction(action) : nullptr;
      if (!separator) continue;
      QPalette palette = separator->palette();
      palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
      separator->setPalette(palette);
    }
  }

  auto newPopup = [this](const char* name, std::initializer_list<const char*> names) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    AddActions(*menu, Actions, names);
    Popups.emplace(name, menu);
  };
  newPopup("PatternListPopupMenu",
           {"AddPattern", "DeletePattern", "-", "AddCopiedPattern", "-", "RandomizePattern"});
  newPopup("SongPlaylistPopupMenu",
           {"PlaylistEditEntry", "-", "PlaylistAddEntry", "PlaylistDeleteEntry"});
  newPopup("InstrumentsPopupMenu", {"EditInstrument", "-", "AddInstrument", "DeleteInstrument"});
  newPopup("PatternToEditPopupMenu", {"EditHit", "DeleteHit", "-", "AddTrack", "DeleteTrack"});

  QStatusBar* status = statusBar();
  status->setObjectName("RX_StatusBar");
  status->setSizeGripEnabled(true);
  ShowTextureThrough(*status);
  StatusText = new QLabel(status);
  StatusText->setMinimumWidth(50);
  status->addWidget(StatusText);
}

void TRX_MainForm::CreatePanels() {
  HitPanel = new THitTemplatePanel(Template, this);
  PatternsPanel = new TPatternPanel(this);
  SongsPanel = new TSongPanel(this);
}

void TRX_MainForm::PlaceFromSettings() {
  LoadSettings();
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->geometry());
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect placed =
      PlaceOnScreens(QRect(Settings.Left, Settings.Top, Settings.Width, Settings.Height), screens,
                     primary ? primary->availableGeometry() : QRect());
  resize(placed.size().expandedTo(minimumSize()));
  move(placed.topLeft());
  if (Settings.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TRX_MainForm::StoreWindowBounds() {
  const bool maximized = isMaximized();
  const QRect bounds = maximized ? normalGeometry() : QRect(pos(), size());
  Settings.Left = bounds.x();
  Settings.Top = bounds.y();
  Settings.Width = bounds.width();
  Settings.Height = bounds.height();
  Settings.Maximized = maximized;
}

void TRX_MainForm::ConnectCommands() {
  auto on = [this](const char* name, std::function<void()> command) {
    connect(Actions.at(name), &QAction::triggered, this,
            [command = std::move(command)] { command(); });
  };
  TMainFormLogic& logic = *FormLogic;
  on("NewSong", [this, &logic] { RunGuarded([&] { logic.NewSong(); }); });
  on("OpenSong", [this, &logic] { RunGuarded([&] { logic.OpenSong(); }); });
  on("OpenDemoSong",
     [this, &logic] { RunGuarded([&] { logic.OpenDemoSong(TDemoSong::Find()); }); });
  // Opening the demo is opening a song: allowed whenever Open song is.
  connect(Actions.at("OpenSong"), &QAction::changed, this,
          [this] { Actions.at("OpenDemoSong")->setEnabled(Actions.at("OpenSong")->isEnabled()); });
  on("SaveSong", [this, &logic] { RunGuarded([&] { logic.SaveSong(); }); });
  on("SaveSongAs", [this, &logic] { RunGuarded([&] { logic.SaveSongAs(); }); });
  on("ExportSongToWAV", [this, &logic] { RunGuarded([&] { logic.ExportSongToWAV(); }); });
  on("ExportSongToMIDI", [this, &logic] { RunGuarded([&] { logic.ExportSongToMIDI(); }); });
  on("ImportMIDI", [this, &logic] { RunGuarded([&] { logic.ImportMidi(); }); });
  on("Exit", [this] { close(); });
  on("Undo", [&logic] { logic.UndoEdit(); });
  on("Redo", [&logic] { logic.RedoEdit(); });
  on("EditModeToggle", [this, &logic] {
    logic.ToggleEditingMode();
    // The action ticked itself when clicked; the mode decides.
    Actions.at("EditModeToggle")->setChecked(logic.EditingMode());
  });
  on("PlaySong", [&logic] { logic.PlaySong(false); });
  on("ResumeSong", [&logic] { logic.PlaySong(true); });
  on("PlayPattern", [&logic] { logic.PlayPattern(false); });
  on("ResumePattern", [&logic] { logic.PlayPattern(true); });
  on("Stop", [&logic] { logic.Stop(); });
  on("RecordMidi", [this] { ToggleRecord(); });
  Actions.at("Metronome")->setChecked(Settings.Metronome);
  on("Metronome", [this] {
    Settings.Metronome = Actions.at("Metronome")->isChecked();
    Click->SetOn(Settings.Metronome);
  });
  on("PlayLooped", [this, &logic] {
    logic.TogglePlayLooped();
    Actions.at("PlayLooped")->setChecked(logic.Song().Looped);
  });
  on("TemplateSwitchToSingles", [this] { HitPanel->TemplateSwitchToSinglesExecute(); });
  on("TemplateSwitchToTuplets", [this] { HitPanel->TemplateSwitchToTupletsExecute(); });
  on("HitPanelToggleShow", [this] { TogglePanel(*HitPanel, *Actions.at("HitPanelToggleShow")); });
  on("PatternPanelToggleShow",
     [this] { TogglePanel(*PatternsPanel, *Actions.at("PatternPanelToggleShow")); });
  on("SongPanelToggleShow",
     [this] { TogglePanel(*SongsPanel, *Actions.at("SongPanelToggleShow")); });
  on("ShowOptionsForm", [this] {
    ShowOptionsDialog(this);
    ApplyOptions();
  });
  on("ShowAboutForm", [this] { ShowAboutDialog(this); });
  SequenceControl = std::make_unique<TSequenceListController>(
      logic, *SongsPanel->SongSequenceList(), *SongsPanel->PlaytimeLabel(), this,
      TSequenceListController::TWindow{
          [this](int index) { SelectPattern(index); }, [this] { RefreshPatternList(); },
          [this] { SequencePositionChanged(); }, [this](const char* name) { return Action(name); },
          Popups.at("SongPlaylistPopupMenu")});
  // The remaining commands belong to the pattern editor and the panels' lists; they are in
  // the menus already and get their work when those arrive.
}

void TRX_MainForm::ConnectGrid() {
  GridKeyState = std::make_unique<TGridKeys>();
  GridMouse = std::make_unique<TGridMouseEditing>(
      *FormLogic, [this] { return Template; }, Randomizer);
  GridMouse->OpenPopupMenu = [this] { Popups.at("PatternToEditPopupMenu")->popup(QCursor::pos()); };
  GridMouse->SelectInstrument = [this] {
    if (QAction* action = Action("SelectInstrument"); action && action->isEnabled())
      action->trigger();
  };
  GridMouse->Explain = [this](const char* why) { statusBar()->showMessage(why, 10000); };
  connect(Actions.at("DeleteHit"), &QAction::triggered, this, [this] { GridMouse->DeleteHit(); });
  HitEditor = std::make_unique<TEditHitController>(*FormLogic, *GridMouse, this);
  connect(Actions.at("EditHit"), &QAction::triggered, this,
          [this] { HitEditor->EditHitExecute(); });
  TPatternGrid* grid = PatternsPanel->PatternGrid();
  Selection = std::make_unique<TSelectionCommands>(
      *FormLogic,
      TSelectionCommands::TGrid{[grid] { return grid->Selection(); },
                                [grid](const TGridRect& rect) { grid->SetSelection(rect); }},
      [this] { return Template; }, Randomizer, *GridMouse);
  using TRun = void (TSelectionCommands::*)();
  for (const auto& [name, run] : std::initializer_list<std::pair<const char*, TRun>>{
           {"DeleteSelection", &TSelectionCommands::DeleteSelection},
           {"CutSelection", &TSelectionCommands::CutSelection},
           {"CopySelection", &TSelectionCommands::CopySelection},
           {"PasteSelection", &TSelectionCommands::PasteSelection},
           {"SelectAll", &TSelectionCommands::SelectAll},
           {"FillSelectionSingleHits", &TSelectionCommands::FillSelectionSingleHits},
           {"FillSelectionTuplets", &TSelectionCommands::FillSelectionTuplets},
           {"IncreaseVelocity", &TSelectionCommands::IncreaseVelocity},
           {"DecreaseVelocity", &TSelectionCommands::DecreaseVelocity},
           {"RandomizePattern", &TSelectionCommands::RandomizePattern},
           {"AddTrack", &TSelectionCommands::AddTrack},
           {"DeleteTrack", &TSelectionCommands::DeleteTrack}})
    connect(Actions.at(name), &QAction::triggered, this, [this, run] {
      if (Selection) (Selection.get()->*run)();
    });
  connect(grid, &TPatternGrid::CellPressed, this,
          [this](TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            GridMouse->MouseDown(cell, button, modifiers);
          });
  connect(grid, &TPatternGrid::CellReleased, this,
          [this](TGridCell cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            GridMouse->MouseUp(cell, button, modifiers);
          });
  connect(grid, &TPatternGrid::KeyDown, this,
          [this](int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
            const std::string_view name =
                GridKeyState->KeyDown(key, modifiers, autoRepeat, Song().Playing);
            QAction* action =
                name.empty() ? nullptr : Action(QString::fromUtf8(name.data(), name.size()));
            // A disabled command does nothing, whichever way it is asked for.
            if (action && action->isEnabled()) action->trigger();
          });
  connect(grid, &TPatternGrid::KeyUp, this,
          [this](int, bool autoRepeat) { GridKeyState->KeyUp(autoRepeat); });
  connect(grid, &TPatternGrid::FocusLost, this, [this] { GridKeyState->FocusLost(); });
  connect(grid, &TPatternGrid::CellHovered, this, [this, grid](TGridCell cell) {
    StatusText->setText(GridStatusText(grid->Pattern(), cell));
  });
}

void TRX_MainForm::SyncCommandStates() {
  for (int i = 0; i < CommandCount; ++i) {
    const auto id = static_cast<TCommandId>(i);
    CommandEnabledChanged(id, FormLogic->Enabled(id));
  }
  EditingModeChanged(FormLogic->EditingMode());
}

void TRX_MainForm::RunGuarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    // Errors of the file system end the command that met them and are shown as they are.
    TPrompt::Current().Ask(error.what(), TPromptIcon::Error, TPromptButtons::Ok);
  }
}

void TRX_MainForm::TogglePanel(QWidget& panel, QAction& action) {
  panel.setVisible(panel.isHidden());
  action.setChecked(!panel.isHidden());
  LayoutPanels();
}

// --- Views -------------------------------------------------------------------------------

void TRX_MainForm::CaptionChanged(const std::string& caption) {
  setWindowTitle(WindowTitleText(caption));
}

void TRX_MainForm::RefreshPatternList() {
  if (PatternControl) PatternControl->RefreshPatternList();
}

void TRX_MainForm::RefreshPatternGrid() {
  TPatternGrid& grid = *PatternsPanel->PatternGrid();
  grid.SetPattern(&Song(), CurrentPattern());
  grid.SetFancy(Settings.UseFancyGraphics);
  grid.SetPlayCursorEnabled(Settings.UpdatePatternPlayPosCursor);
  grid.RefreshPatternGrid();
  if (PatternControl) PatternControl->ShowPatternProperties();
}

void TRX_MainForm::RefreshSongSequenceList() {
  if (PatternControl) PatternControl->ShowSongName();
  if (SequenceControl) SequenceControl->Refresh();
}

void TRX_MainForm::RefreshInstrumentList() {
  if (InstrumentsControl) InstrumentsControl->RefreshInstrumentList();
  // Every change of the instruments comes this way: the pads play them as they are now.
  Pads.Update(Song());
}

void TRX_MainForm::StepHandlerMoved(int patternIndex) {
  Steps->Listen(Song(), patternIndex);
  ConnectTicks();
  // Another pattern (or a replaced song) is about to be shown: it starts at its cursor.
  PatternsPanel->PatternGrid()->ShowAnotherPattern();
}

void TRX_MainForm::EditingModeChanged(bool on) {
  Actions.at("EditModeToggle")->setChecked(on);
  PatternsPanel->PatternGrid()->SetEditingMode(on);
}

void TRX_MainForm::CommandEnabledChanged(TCommandId id, bool enabled) {
  const QString name = QString::fromUtf8(CommandName(id).data(), CommandName(id).size());
  if (id == TCommandId::PatternList) {
    SetListEnabled(*PatternsPanel->PatternList(), enabled);
  } else if (id == TCommandId::PatternMetreEdits) {
    PatternsPanel->Properties()->SetMetreEditsEnabled(enabled);
  } else if (id == TCommandId::SongSequenceList) {
    SetListEnabled(*SongsPanel->SongSequenceList(), enabled);
  } else if (QAction* action = Action(name)) {
    action->setEnabled(enabled);
  }
}

void TRX_MainForm::SetListEnabled(QWidget& list, bool enabled) {
  QWidget* focused = QApplication::focusWidget();
  const bool holdsFocus = focused && (focused == &list || list.isAncestorOf(focused));
  // A disabled widget hands the keyboard to the next one in the tab order: from the pattern
  // list that is the pattern's name, and the next key typed would rename the pattern. While
  // playback locks the list the window itself holds the focus; the list gets it back after.
  if (!enabled && holdsFocus) {
    ListFocusedBeforeLock = &list;
    setFocus(Qt::OtherFocusReason);
  }
  list.setEnabled(enabled);
  if (enabled && ListFocusedBeforeLock == &list) {
    ListFocusedBeforeLock = nullptr;
    if (QApplication::focusWidget() == this) list.setFocus(Qt::OtherFocusReason);
  }
}

void TRX_MainForm::ConnectTicks() {
  if (!Live || !FormLogic) return;
  TSong& song = Song();
  for (int i = 0; i < song.PatternCount(); ++i) {
    TDrumPattern& pattern = *song.Patterns[i];
    if (pattern.OnTick.IsSet()) continue;
    pattern.OnTick.Set([live = Live.get()](TDrumPattern& ticking, int step, TClockTime due) {
      live->Tick(ticking, step, due);
    });
  }
}

void TRX_MainForm::StatusMessage(const std::string& text) {
  statusBar()->showMessage(QString::fromStdString(text), 15000);
}

void TRX_MainForm::PlaybackEnded() {
  // Stop ends a recording pass: the pass becomes one step of the undo history.
  if (!Live || !Live->Recording()) return;
  Live->End();
  Actions.at("RecordMidi")->setChecked(false);
}

void TRX_MainForm::ToggleRecord() {
  QAction* record = Actions.at("RecordMidi");
  if (Live->Recording()) {
    Live->End();
    record->setChecked(false);
    return;
  }
  record->setChecked(false);
  TSong& song = Song();
  const int index = CurrentPattern();
  if (!Settings.MidiRecord || index < 0 || index >= song.PatternCount()) return;
  const bool playsLooped =
      song.Playing && !song.SongMode && song.PlayedPattern == index && song.Looped;
  if (song.Playing && !playsLooped) {
    statusBar()->showMessage("Recording plays the current pattern looped: stop the playback first",
                             5000);
    return;
  }
  // Started from silence, the pattern plays from its first step, counted in when asked; joined
  // while it loops, recording begins at once.
  Live->Begin(index, !song.Playing && Settings.CountIn);
  record->setChecked(true);
  if (!song.Playing) {
    if (!song.Looped) Actions.at("PlayLooped")->trigger();
    FormLogic->PlayPattern(false);
    // Refused (the output is lost): there is no pass to keep.
    if (!song.Playing) {
      Live->Abandon();
      record->setChecked(false);
    }
  }
}

void TRX_MainForm::ApplyRecordOptions() {
  QAction* record = Actions.at("RecordMidi");
  record->setEnabled(Settings.MidiRecord);
  record->setToolTip(Settings.MidiRecord
                         ? record->statusTip()
                         : QStringLiteral("Record: turn on \"Record from MIDI input\" in the "
                                          "options (MIDI tab) first"));
  if (!Settings.MidiRecord && Live->Recording()) {
    Live->End();
    record->setChecked(false);
  }
}

void TRX_MainForm::CancelPendingCut() {
  if (Selection) Selection->CancelPendingCut();
}

void TRX_MainForm::SequencePositionChanged() {
  if (SequenceControl) SequenceControl->SelectPositionRow();
  // During song playback the window follows the entry being played.
  TSong& song = Song();
  if (!song.Playing || !song.SongMode) return;
  const int position = song.SequencePosition;
  if (position < 0 || position >= song.SequenceLength) return;
  SelectPattern(song.Sequence[position].PatternIndex);
}

void TRX_MainForm::SelectPattern(int index) {
  FormLogic->SetCurrentPattern(index);
  RefreshPatternGrid();
  RefreshPatternList();
}

void TRX_MainForm::PatternStepped() {
  TSong& song = Song();
  const int current = FormLogic->CurrentPattern();
  if (current < 0 || current >= song.PatternCount()) return;
  PlayCursor = song.Patterns[current]->Position;
  // Steps posted while the window was busy have piled up: each reads the position of now, and
  // the grid does nothing for a position it already shows.
  PatternsPanel->PatternGrid()->UpdatePlayCursor();
  emit PlayCursorMoved(PlayCursor);
}

void TRX_MainForm::ApplyMidiInput() {
  if (Settings.MidiInputPort == MidiInputSource && (MidiInput || MidiInputSource.empty())) return;
  MidiInput.reset();
  MidiInputSource = Settings.MidiInputPort;
  if (MidiInputSource.empty()) return;
  std::string whyNot;
  // Notes come on the port's own thread and sound from there, whatever this thread is busy
  // with; recording them and telling about them waits for this one.
  Pads.Update(Song());
  MidiInput = OpenMidiInput(
      MidiInputSource,
      [this](const TMidiNoteIn& in) {
        Pads.Play(in);
        QMetaObject::invokeMethod(
            this, [this, in] { MidiNoteArrived(in); }, Qt::QueuedConnection);
      },
      whyNot);
  if (!MidiInput)
    statusBar()->showMessage(QString::fromStdString("MIDI input off: " + whyNot), 15000);
}

void TRX_MainForm::MidiNoteArrived(const TMidiNoteIn& in) {
  const TMidiNoteRouter::TRoute route = MidiRouter.Route(Song(), in.Note);
  std::string message = route.Message;
  // The pad has sounded already (see ApplyMidiInput).
  if (route.Instrument && Live->Recording()) {
    const std::string told = Live->Note(*route.Instrument, in.Velocity, TLiveRecorder::HeardAt(in));
    if (!told.empty()) message = told;
  }
  if (!message.empty()) statusBar()->showMessage(QString::fromStdString(message), 5000);
}

void TRX_MainForm::ApplyOptions() {
  // A MIDI port that is not there costs the module, never the start: one line in the status bar.
  const std::string midiWarning =
      ApplyMidiOutput(Settings.MidiOutputPort, Settings.MidiOutputChannel);
  if (!midiWarning.empty()) statusBar()->showMessage(QString::fromStdString(midiWarning), 15000);
  ApplyMidiInput();
  ApplyRecordOptions();
  RefreshPatternGrid();
  FormLogic->ApplyNumBackups(Settings);
  Autosave->Configure(Settings.AutosaveEnabled, Settings.AutosaveDelay * 1000);
}

void TRX_MainForm::OfferRecovery() {
  TRecoverySession session(TRecoveryFolder::Scan(TRecoveryFolder::Default()));
  if (session.Count() == 0) return;
  TRecoveryDialog dialog(session, *Files, Song().NumBackups, this);
  dialog.exec();
  std::optional<TRecoverySession::TRecovered> recovered = dialog.TakeRecovered();
  if (!recovered) return;
  bool opened = false;
  RunGuarded([&] {
    opened = FormLogic->OpenRecovered(recovered->Content.Song, recovered->Content.Header.SongFile);
  });
  // Not opened: the snapshot stays where it is and is offered again next time.
  if (!opened) return;
  Autosave->Adopt(std::move(recovered->Slot), recovered->Content.Header);
  // Back at the pattern that was being edited.
  const int pattern = recovered->Content.Header.Pattern;
  if (pattern > 0 && pattern < Song().PatternCount()) SelectPattern(pattern);
}

// --- Layout and painting -----------------------------------------------------------------

void TRX_MainForm::RenewBackgrounds() {
  const qreal ratio = devicePixelRatioF();
  TopHeight = TransportBar->geometry().bottom() + 1;
  TopBackground = TiledPixmap(QSize(width(), TopHeight), ratio, TopTile);
  BottomBackground =
      TiledPixmap(QSize(width(), std::max(0, height() - TopHeight)), ratio, BottomTile);
}

void TRX_MainForm::LayoutPanels() {
  if (!LayoutReady) return;
  // The bars must stand where they will be drawn before the panels are placed below them.
  if (layout()) layout()->activate();
  RenewBackgrounds();

  TPanelLayoutInput input;
  input.Client = size();
  input.ToolBarBottom = TransportBar->geometry().bottom() + 1;
  input.StatusBarHeight = statusBar()->isHidden() ? 0 : statusBar()->height();
  input.HitGroup = HitPanel->Group()->size();
  input.HitPanelVisible = !HitPanel->isHidden();
  input.PatternPanelVisible = !PatternsPanel->isHidden();
  input.SongPanelVisible = !SongsPanel->isHidden();
  const TPanelLayout placed = ::LayoutPanels(input);
  HitPanel->setGeometry(placed.HitPanel);
  PatternsPanel->setGeometry(placed.PatternPanel);
  SongsPanel->setGeometry(placed.SongPanel);
  update();
}

void TRX_MainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutPanels();
}

void TRX_MainForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, TopBackground);
  painter.drawPixmap(0, TopHeight, BottomBackground);
}

void TRX_MainForm::closeEvent(QCloseEvent* event) {
  bool mayClose = false;
  RunGuarded([&] { mayClose = FormLogic->CloseQuery(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  StoreWindowBounds();
  SaveSettings();
  event->accept();
}
