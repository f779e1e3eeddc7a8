#include "app/logic/MainFormLogic.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/logic/Caption.h"
#include "app/logic/DocumentFileNames.h"
#include "app/logic/DocumentObserver.h"
#include "app/logic/ExportRunner.h"
#include "app/logic/ImportMidiCommand.h"
#include "app/logic/MainFormView.h"
#include "app/logic/SongCommand.h"
#include "audio/Prompt.h"
#include "engine/NativeFile.h"
#include "export/MidiExporter.h"
#include "import/MidiReader.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/StreamError.h"
#include "settings/ChoiceTables.h"
#include "settings/Settings.h"

namespace {

constexpr const char* SongFilter = "Ruxbeat songs (*.rx)";
constexpr const char* WavFilter = "Wave audio (*.wav)";

// The song file refused a file that is not a song; the name says which, since the command
// line and a file manager open files the user did not pick in our dialog.
std::string NotLoadedText(const std::string& fileName) {
  return "Failed to load file!\r\n" + fileName + " is not a Ruxbeat song.";
}

}  // namespace

TMainFormLogic::TMainFormLogic(TMainFormView& view, TFileChooser& files, TExportRunner& exporter)
    : View(view),
      Files(files),
      Exporter(exporter),
      SongPtr(std::make_unique<TSong>()),
      EventContext(std::make_unique<QObject>()) {
  ConnectSongEvents();
  QObject* context = EventContext.get();
  QObject::connect(&Stack, &QUndoStack::cleanChanged, context, [this] {
    if (!Quiet) UpdateCaption();
  });
  QObject::connect(&Stack, &QUndoStack::indexChanged, context, [this] {
    if (!Quiet && Observer) Observer->DocumentChanged();
  });
  QObject::connect(&Stack, &QUndoStack::canUndoChanged, context, [this] {
    if (!Quiet) UpdateCommands();
  });
  QObject::connect(&Stack, &QUndoStack::canRedoChanged, context, [this] {
    if (!Quiet) UpdateCommands();
  });
  Enabling.Update(EnablingInputs());
}

TMainFormLogic::~TMainFormLogic() {
  TSong& song = *SongPtr;
  if (song.PatternCount() > 0 && Current < song.PatternCount()) {
    song.Patterns[Current]->StopClock();
  }
  // After Stop no clock raises an event from another thread; then nothing can be posted once
  // the handlers are gone, and the context's destruction drops what was posted already.
  song.Stop();
  song.OnPlaybackStart.Clear();
  song.OnPlaybackStop.Clear();
  song.OnSequencePositionChange.Clear();
  Stack.clear();
  EventContext.reset();
  SongPtr.reset();
}

void TMainFormLogic::ConnectSongEvents() {
  QObject* context = EventContext.get();
  TSong& song = *SongPtr;
  song.OnPlaybackStart.Set([this, context](TSong&) {
    QMetaObject::invokeMethod(
        context, [this] { PlaybackStarted(); }, Qt::QueuedConnection);
  });
  song.OnPlaybackStop.Set([this, context](TSong&) {
    QMetaObject::invokeMethod(
        context, [this] { PlaybackStopped(); }, Qt::QueuedConnection);
  });
  song.OnSequencePositionChange.Set([this, context](TSong&) {
    QMetaObject::invokeMethod(
        context, [this] { View.SequencePositionChanged(); }, Qt::QueuedConnection);
  });
}

std::string TMainFormLogic::Caption() const {
  return MainFormCaption(ShownSongName(*SongPtr), Modified());
}

// --- Start-up -------------------------------------------------------------------------------

void TMainFormLogic::StartUp(const std::optional<std::string>& songFile) {
  // The window learns every command's state and the editing mode once, then only changes.
  for (int i = 0; i < CommandCount; ++i) {
    const auto id = static_cast<TCommandId>(i);
    View.CommandEnabledChanged(id, Enabling.Enabled(id));
  }
  View.EditingModeChanged(Editing);

  if (!songFile) {
    NewSong();
    return;
  }
  TSong& song = *SongPtr;
  try {
    // A file that is not a song is said as File > Open says it; the program then starts empty.
    if (song.LoadFromFile(*songFile) != 0) ShowError(NotLoadedText(*songFile));
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  Current = 0;
  MoveStepHandler(song.PatternCount() > 0 ? 0 : -1);
  ClearUndo();
  AfterSongReplaced();
  if (Observer) Observer->DocumentReplaced();
}

// --- Document commands ----------------------------------------------------------------------

bool TMainFormLogic::NewSong() {
  if (!AskToSave("Do you want to save the changes before clearing this song?")) return false;
  TSong& song = *SongPtr;
  MoveStepHandler(-1);
  Current = 0;
  bool discardInstruments = true;
  if (song.InstrumentCount() > 0) {
    discardInstruments =
        TPrompt::Current().Ask("Do you want to keep the instruments?", TPromptIcon::Confirmation,
                               TPromptButtons::YesNo) != TPromptAnswer::Yes;
  }
  song.Clear(discardInstruments);
  View.CancelPendingCut();
  AppendPattern();
  ClearUndo();
  AfterSongReplaced();
  if (Observer) Observer->DocumentReplaced();
  return true;
}

bool TMainFormLogic::OpenSong() {
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::OpenSong;
  request.Filter = SongFilter;
  request.DefaultSuffix = "rx";
  request.FileName = OpenDialogChoice;
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return false;
  OpenDialogChoice = *chosen;
  if (!AskToSave("Do you want to save the changes before opening this song?")) return false;
  return LoadSong(*chosen);
}

bool TMainFormLogic::OpenDemoSong(const std::optional<std::string>& demoFile) {
  if (!demoFile) {
    ShowError("The demo song is not installed.");
    return false;
  }
  if (!AskToSave("Do you want to save the changes before opening this song?")) return false;
  return LoadSong(*demoFile, true);
}

bool TMainFormLogic::LoadSong(const std::string& fileName, bool asNew) {
  TSong& song = *SongPtr;
  // The song refuses to load while it plays.
  song.Stop();
  int result = -1;
  try {
    result = song.LoadFromFile(fileName);
  } catch (const std::exception& error) {
    // The song was not touched: it, the current pattern and the views stay as they were.
    ShowError(error.what());
    return false;
  }
  if (result != 0) {
    ShowError(NotLoadedText(fileName));
    return false;
  }
  // The song's samples keep their full paths, stored relative to wherever it is saved next.
  if (asNew) song.FileName.clear();
  View.CancelPendingCut();
  Current = 0;
  MoveStepHandler(song.PatternCount() > 0 ? 0 : -1);
  ClearUndo();
  AfterSongReplaced();
  if (Observer) Observer->DocumentReplaced();
  return true;
}

bool TMainFormLogic::OpenRecovered(const std::vector<std::uint8_t>& songBytes,
                                   const std::string& songFile) {
  if (!AskToSave("Do you want to save the changes before opening this song?")) return false;
  TSong& song = *SongPtr;
  song.Stop();
  // Sample paths in the bytes count from the folder of the song's own file.
  std::string folder;
  if (!songFile.empty()) {
    folder = QFileInfo(QString::fromStdString(songFile)).absolutePath().toStdString();
    if (folder.empty() || folder.back() != '/') folder += '/';
  }
  try {
    TSongFile::TContent content = TSongFile::Parse(songBytes);
    TSongFile::LoadSamples(content, folder);
    TSongFile::MoveInto(std::move(content), song);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return false;
  }
  song.FileName = songFile;
  song.Folder = folder;
  View.CancelPendingCut();
  Current = 0;
  MoveStepHandler(song.PatternCount() > 0 ? 0 : -1);
  // Unsaved work: no state of it is on the disk, so no undo step leads to a clean one.
  Quiet = true;
  Stack.clear();
  Stack.resetClean();
  Quiet = false;
  AfterSongReplaced();
  if (Observer) Observer->DocumentReplaced();
  return true;
}

bool TMainFormLogic::SaveSong() {
  if (SongPtr->FileName.empty()) return SaveSongAs();
  return SaveTo(SongPtr->FileName);
}

bool TMainFormLogic::SaveSongAs() {
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::SaveSongAs;
  request.Filter = SongFilter;
  request.DefaultSuffix = "rx";
  request.FileName = SaveDialogFileName();
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return false;
  const std::string fileName = ChangeFileExtension(*chosen, ".rx");
  SaveDialogChoice = fileName;
  if (QFileInfo::exists(QString::fromStdString(fileName)) &&
      TPrompt::Current().Ask("Do you really want to overwrite this song?", TPromptIcon::Warning,
                             TPromptButtons::YesNo) != TPromptAnswer::Yes) {
    return false;
  }
  return SaveTo(fileName);
}

bool TMainFormLogic::ExportSongToWAV() {
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::ExportWav;
  request.Title = "Export to WAV";
  request.Filter = WavFilter;
  request.DefaultSuffix = "wav";
  request.FileName = ExportDialogFileName();
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return false;
  const std::string fileName = ChangeFileExtension(*chosen, ".wav");
  ExportDialogChoice = fileName;

  TExportRunner::TRequest run;
  run.FileName = fileName;
  run.SamplingRate = Settings.ExportSamplingRate;
  run.NumChannels = Settings.ExportNumChannels;
  run.BitDepth = Settings.ExportBitDepth;
  run.SplitByInstrument = Settings.ExportSplitByInstrument;
  run.HumanizingValue = Settings.ExportHumanizingValue;
  run.Normalize = Settings.ExportNormalize;
  int result = -1;
  try {
    result = Exporter.Export(*SongPtr, run);
  } catch (const std::exception& error) {
    // An error the exporter could not turn into a result: its own words say more.
    ShowError(error.what());
    return false;
  }
  if (result != 0) ShowError("Failed to export song!");
  return result == 0;
}

bool TMainFormLogic::ExportSongToMIDI() {
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::ExportMidi;
  request.Title = "Export to MIDI";
  request.Filter = "Standard MIDI files (*.mid)";
  request.DefaultSuffix = "mid";
  request.FileName = MidiDialogFileName();
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return false;
  const std::string fileName = ChangeFileExtension(*chosen, ".mid");
  MidiDialogChoice = fileName;

  TMidiExportOptions options;
  options.SplitByInstrument = Settings.ExportSplitByInstrument;
  options.HumanizingValue = Settings.ExportHumanizingValue;
  TMidiExporter exporter(*SongPtr);
  if (exporter.ExportToMIDI(fileName, options) != 0) {
    // No to the overwrite question simply ends the export.
    if (exporter.OverwriteDeclined()) return false;
    ShowError("Failed to export song!\r\n" + exporter.Error());
    return false;
  }
  return true;
}

bool TMainFormLogic::ImportMidi() {
  if (SongPtr->Playing) return false;
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::ImportMidi;
  request.Title = "Import MIDI";
  request.Filter = "Standard MIDI files (*.mid *.midi)";
  request.FileName = MidiImportChoice;
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return false;
  MidiImportChoice = *chosen;

  std::vector<std::uint8_t> bytes;
  try {
    bytes = TSongFile::ReadFile(*chosen);
  } catch (const std::exception& error) {
    ShowError(error.what());
    return false;
  }
  TMidiContent content;
  std::string why;
  if (!TMidiReader::Read(bytes, content, why)) {
    ShowError("Failed to import MIDI file!\r\n" + why);
    return false;
  }
  TGrooveImportOptions options;
  const std::string stem = TNativeFile::NameOf(TNativeFile::PathOf(*chosen).stem());
  if (!stem.empty()) options.Name = stem;
  auto report = std::make_shared<TGrooveImportReport>();
  Push(new TImportMidiCommand(*this, std::move(content), options, report));
  std::string text;
  for (const std::string& line : report->Lines()) text += (text.empty() ? "" : "\r\n") + line;
  if (report->PatternsAdded == 0) {
    ShowError("Nothing to import from " + *chosen + ".\r\n" + text);
    return false;
  }
  TPrompt::Current().Ask(text, TPromptIcon::Information, TPromptButtons::Ok);
  return true;
}

bool TMainFormLogic::CloseQuery() {
  return AskToSave("Song has been changed. Do you want to save the changes?");
}

bool TMainFormLogic::AskToSave(const std::string& question) {
  if (!Modified()) return true;
  switch (TPrompt::Current().Ask(question, TPromptIcon::Warning, TPromptButtons::YesNoCancel)) {
    case TPromptAnswer::No:
      if (Observer) Observer->ChangesDiscarded();
      return true;
    case TPromptAnswer::Yes:
      // Saving is refused while the song plays; the question's "Yes" means save now.
      SongPtr->Stop();
      SaveSong();
      return !Modified();
    default:
      return false;
  }
}

bool TMainFormLogic::SaveTo(const std::string& fileName) {
  TSong& song = *SongPtr;
  // The writer names the song after its new file before it writes; a failed save keeps the
  // old name, so the caption and the next save still mean the file the song came from.
  const std::string oldFileName = song.FileName;
  const std::string oldFolder = song.Folder;
  int result = -1;
  try {
    result = song.SaveToFile(std::string(fileName));
  } catch (const std::exception& error) {
    song.FileName = oldFileName;
    song.Folder = oldFolder;
    // The place cannot be written (an installed song's read-only folder, a folder gone): the
    // way on is another place, so that is offered instead of a bare OK.
    const std::string question =
        std::string(error.what()) + "\r\n\r\nDo you want to save the song somewhere else?";
    if (TPrompt::Current().Ask(question, TPromptIcon::Warning, TPromptButtons::SaveAsCancel) ==
        TPromptAnswer::Yes)
      return SaveSongAs();
    return false;
  }
  if (result != 0) {
    song.FileName = oldFileName;
    song.Folder = oldFolder;
    ShowError("Failed to save file!");
    return false;
  }
  Stack.setClean();
  UpdateCaption();
  if (!song.SaveNotice.empty()) View.StatusMessage(song.SaveNotice);
  if (Observer) Observer->DocumentSaved();
  return true;
}

std::string TMainFormLogic::SaveDialogFileName() const {
  if (!SaveDialogChoice.empty()) return SaveDialogChoice;
  // A bare name would open the dialog wherever the last file dialog was: the folder of another
  // song. A song is offered its own file; one never saved (the demo too) starts at home.
  if (!SongPtr->FileName.empty()) return SongPtr->FileName;
  return QDir::homePath().toStdString() + "/" + FileNameFromSongName(SongPtr->Name);
}

std::string TMainFormLogic::ExportDialogFileName() const {
  return ExportDialogChoice.empty() ? ExportStartName() : ExportDialogChoice;
}

std::string TMainFormLogic::MidiDialogFileName() const {
  return MidiDialogChoice.empty() ? ExportStartName() : MidiDialogChoice;
}

std::string TMainFormLogic::ExportStartName() const {
  // A bare name would open the dialog wherever the last file dialog was, often another song's
  // folder (perhaps one the user may not write to). A song never saved starts at home.
  const std::string& folder = SongPtr->Folder;
  const std::string start = folder.empty() ? QDir::homePath().toStdString() + "/" : folder;
  return start + FileNameFromSongName(SongPtr->Name);
}

// --- Patterns and editing -------------------------------------------------------------------

void TMainFormLogic::SetCurrentPattern(int index) {
  const int count = SongPtr->PatternCount();
  Current = count == 0 ? 0 : std::clamp(index, 0, count - 1);
  MoveStepHandler(count == 0 ? -1 : Current);
}

void TMainFormLogic::MoveStepHandler(int patternIndex) {
  View.StepHandlerMoved(patternIndex);
}

int TMainFormLogic::AppendPattern() {
  TSong& song = *SongPtr;
  const int before = song.PatternCount();
  song.AddPattern();
  if (song.PatternCount() == before) return -1;
  const int index = song.PatternCount() - 1;
  SetCurrentPattern(index);
  TDrumPattern& pattern = *song.Patterns[index];
  if (song.InstrumentCount() == 0) {
    pattern.AddTrack(pattern.TrackCount);
  } else {
    const int tracks = std::min(song.InstrumentCount(), TDrumPattern::MaxTracks);
    for (int i = 0; i < tracks; ++i) {
      pattern.AddTrack(pattern.TrackCount);
      pattern.Tracks[i]->Instrument = song.Instruments[i];
    }
  }
  song.InsertSequenceEntry(song.SequenceLength, index, 1);
  return index;
}

void TMainFormLogic::ToggleEditingMode() {
  if (Locked) return;
  SetEditingMode(!Editing);
}

void TMainFormLogic::SetEditingMode(bool on) {
  if (Editing == on) return;
  Editing = on;
  View.EditingModeChanged(on);
  UpdateCommands();
}

// --- Undo -----------------------------------------------------------------------------------

void TMainFormLogic::Push(TSongCommand* command) {
  IrreversiblePush = false;
  Stack.push(command);
  if (std::exchange(IrreversiblePush, false)) SongChangedOutsideUndo();
}

void TMainFormLogic::UndoEdit() {
  if (Locked || SongPtr->Playing) return;
  Stack.undo();
}

void TMainFormLogic::RedoEdit() {
  if (Locked || SongPtr->Playing) return;
  Stack.redo();
}

void TMainFormLogic::SongChangedOutsideUndo() {
  Quiet = true;
  Stack.clear();
  Stack.resetClean();
  Quiet = false;
  UpdateCaption();
  if (Observer) Observer->DocumentChanged();
}

void TMainFormLogic::ClearUndo() {
  Quiet = true;
  Stack.clear();
  Quiet = false;
  UpdateCommands();
}

void TMainFormLogic::RefreshViews(unsigned views) {
  if (views & TSongCommand::PatternList) View.RefreshPatternList();
  if (views & TSongCommand::PatternGrid) View.RefreshPatternGrid();
  if (views & TSongCommand::SongSequenceList) View.RefreshSongSequenceList();
  if (views & TSongCommand::InstrumentList) View.RefreshInstrumentList();
  if (views & TSongCommand::Caption) UpdateCaption();
}

void TMainFormLogic::RefreshAll() {
  LastCaption = Caption();
  View.CaptionChanged(LastCaption);
  UpdateCommands();
  RefreshViews(TSongCommand::PatternList | TSongCommand::PatternGrid |
               TSongCommand::SongSequenceList | TSongCommand::InstrumentList);
}

void TMainFormLogic::AfterSongReplaced() {
  // The files chosen belong to the song they were chosen for.
  SaveDialogChoice.clear();
  ExportDialogChoice.clear();
  MidiDialogChoice.clear();
  RefreshAll();
}

void TMainFormLogic::UpdateCaption() {
  const std::string caption = Caption();
  if (caption != LastCaption) {
    LastCaption = caption;
    View.CaptionChanged(caption);
  }
  UpdateCommands();
}

TCommandEnabling::TInputs TMainFormLogic::EnablingInputs() const {
  TCommandEnabling::TInputs inputs;
  inputs.PlaybackLocked = Locked;
  inputs.Modified = Modified();
  inputs.EditingMode = Editing;
  inputs.CanUndo = Stack.canUndo();
  inputs.CanRedo = Stack.canRedo();
  return inputs;
}

void TMainFormLogic::UpdateCommands() {
  const TCommandEnabling::TInputs inputs = EnablingInputs();
  if (inputs == Enabling.Inputs()) return;
  const TCommandEnabling old = Enabling;
  Enabling.Update(inputs);
  for (int i = 0; i < CommandCount; ++i) {
    const auto id = static_cast<TCommandId>(i);
    if (Enabling.Enabled(id) != old.Enabled(id))
      View.CommandEnabledChanged(id, Enabling.Enabled(id));
  }
}

// --- Playback -------------------------------------------------------------------------------

void TMainFormLogic::PlaySong(bool resume) {
  if (PlayGate && !PlayGate()) return;
  SongPtr->PlaySong(resume);
}

void TMainFormLogic::PlayPattern(bool resume) {
  if (SongPtr->PatternCount() == 0 || (PlayGate && !PlayGate())) return;
  SongPtr->PlayPattern(Current, resume);
}

void TMainFormLogic::Stop() {
  SongPtr->Stop();
}

void TMainFormLogic::TogglePlayLooped() {
  SongPtr->SetLooped(!SongPtr->Looped);
}

void TMainFormLogic::PlaybackStarted() {
  if (Locked) return;
  Locked = true;
  EditingBeforePlayback = Editing;
  SetEditingMode(false);
  UpdateCommands();
}

void TMainFormLogic::PlaybackStopped() {
  // A stop that arrives after playback started again belongs to the earlier run.
  if (!Locked || SongPtr->Playing) return;
  Locked = false;
  UpdateCommands();
  if (EditingBeforePlayback) SetEditingMode(true);
  View.PlaybackEnded();
}

void TMainFormLogic::ApplyNumBackups(const SettingsType& settings) {
  const int row = settings.SaveNumBackups;
  if (row >= 0 && row < static_cast<int>(BackupsTable.size())) {
    SongPtr->SetNumBackups(BackupsTable[row].Value);
  }
}

void TMainFormLogic::ShowError(const std::string& text) {
  TPrompt::Current().Ask(text, TPromptIcon::Error, TPromptButtons::Ok);
}
