/*
 * Connects the window's instrument actions and the instrument list's signals to commands, each
 * change going through Logic.Push as an undoable command. The list's requests to edit or to add
 * dropped files pass the same enabled checks as the actions. Editing reuses one dialog: it is
 * prepared from the selected instrument, pushed on OK and released after each showing. Adding from
 * files fills sample slots in order and reports the files that failed.
 */
#include "app/window/InstrumentsController.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>

#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditInstrumentForm.h"
#include "app/dialogs/RX_SelectInstrumentForm.h"
#include "app/logic/AddInstrumentCommand.h"
#include "app/logic/DeleteInstrumentCommand.h"
#include "app/logic/EditInstrumentCommand.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/SampleFileCheck.h"
#include "app/logic/SampleKeeper.h"
#include "app/logic/TrackInstrumentCommand.h"
#include "app/panels/InstrumentListView.h"
#include "audio/Prompt.h"
#include "model/DrumPattern.h"
#include "model/Song.h"

TInstrumentsController::TInstrumentsController(QWidget& window, TMainFormLogic& logic,
                                               TInstrumentListView& list, QMenu& popupMenu,
                                               std::function<QAction*(const char*)> action,
                                               std::function<TGridCell()> popupCell)
    : QObject(&window),
      Logic(logic),
      List(list),
      PopupMenu(popupMenu),
      ActionOf(std::move(action)),
      PopupCell(std::move(popupCell)),
      Samples(std::make_unique<TSampleKeeper>()),
      EditDialog(std::make_unique<TRX_EditInstrumentForm>(*Samples, &window)),
      SelectDialog(std::make_unique<TRX_SelectInstrumentForm>(&window)) {
  // An action the window lacks is skipped, leaving that command unconnected rather than failing.
  auto on = [this](const char* name, std::function<void()> command) {
    if (QAction* action = ActionOf(name))
      connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
  };
  on("AddInstrument", [this] { AddInstrument(); });
  on("DeleteInstrument", [this] { DeleteInstrument(); });
  on("EditInstrument", [this] { EditInstrument(); });
  on("SelectInstrument", [this] { SelectInstrument(QCursor::pos()); });

  connect(&List, &TInstrumentListView::PopupRequested, this,
          [this](QPoint pos) { PopupMenu.popup(pos); });
  // An edit request from the list goes through the action, so it obeys the same enabled state as
  // the menu item.
  connect(&List, &TInstrumentListView::EditRequested, this, [this] {
    if (QAction* action = ActionOf("EditInstrument"); action && action->isEnabled())
      action->trigger();
  });
  connect(&List, &TInstrumentListView::FilesDropped, this, [this](const QStringList& files) {
    if (Enabled("AddInstrument")) AddInstrumentFromFiles(files);
  });
}

// The dialogs go first (their parent, the window, is still whole), then the keeper with the
// samples it holds.
TInstrumentsController::~TInstrumentsController() {
  SelectDialog.reset();
  EditDialog.reset();
}

bool TInstrumentsController::Enabled(const char* name) const {
  const QAction* action = ActionOf(name);
  return action && action->isEnabled();
}

int TInstrumentsController::SelectedInstrument() const {
  const int row = List.SelectedRow();
  // The list's row is checked against the song: with 3 instruments, a stale row 3 gives -1.
  return row >= 0 && row < Logic.Song().InstrumentCount() ? row : -1;
}

void TInstrumentsController::RefreshInstrumentList() {
  List.Refresh(Logic.Song());
  // As in a string grid, some row is always the selected one.
  if (List.SelectedRow() < 0 && Logic.Song().InstrumentCount() > 0) List.SelectRow(0);
}

void TInstrumentsController::AddInstrument() {
  const int before = Logic.Song().InstrumentCount();
  Logic.Push(new TAddInstrumentCommand(Logic));
  // The new instrument lands at index `before`; if the command was refused the count is unchanged
  // and the selection stays.
  if (Logic.Song().InstrumentCount() > before) List.SelectRow(before);
}

void TInstrumentsController::DeleteInstrument() {
  const int index = SelectedInstrument();
  if (index < 0 || Logic.Song().Playing) return;
  Logic.Push(new TDeleteInstrumentCommand(Logic, index));
}

void TInstrumentsController::EditInstrument() {
  TSong& song = Logic.Song();
  const int index = SelectedInstrument();
  if (song.InstrumentCount() == 0 || song.Playing || index < 0) return;
  // The dialog is prepared from the selected instrument and the song's folder; on OK its edits are
  // committed before the edited instrument goes to the command.
  EditDialog->Prepare(*song.Instruments[index], song.Folder);
  if (TDialogRunner::Current().Run(*EditDialog)) {
    EditDialog->CommitEdits();
    Logic.Push(new TEditInstrumentCommand(Logic, index, EditDialog->EditedInstrument()));
  }
  // Until the next showing the dialog holds no sample of its own.
  EditDialog->Release();
}

void TInstrumentsController::SelectInstrument(QPoint pointer) {
  TSong& song = Logic.Song();
  const int current = Logic.CurrentPattern();
  if (song.PatternCount() == 0 || song.Playing || current < 0 || current >= song.PatternCount())
    return;
  TDrumPattern& pattern = *song.Patterns[current];
  const int track = PopupCell().Row - 1;
  if (pattern.TrackCount == 0 || track < 0 || track >= pattern.TrackCount) return;

  // Raising the top by the frame height puts the bottom edge at the pointer: pointer y 500 with a
  // 200-pixel frame gives top 300.
  SelectDialog->move(pointer.x(), pointer.y() - SelectDialog->frameGeometry().height());
  std::vector<std::string> names;
  for (const auto& instrument : song.Instruments) names.push_back(instrument->Name);
  const TDrumInstrument* playing = pattern.Tracks[track]->Instrument;
  // The track's current instrument is preselected, or none (-1) when the track has no instrument.
  SelectDialog->Prepare(names, playing ? song.Instruments.IndexOf(playing) : -1);
  if (!TDialogRunner::Current().Run(*SelectDialog)) return;
  const int chosen = SelectDialog->SelectedInstrument();
  if (chosen < 0) return;
  Logic.Push(new TTrackInstrumentCommand(Logic, current, track, chosen));
}

bool TInstrumentsController::AddInstrumentFromFiles(const QStringList& files) {
  TSong& song = Logic.Song();
  // Nothing is built without files, while playback runs or once the song holds MaxInstruments.
  if (files.isEmpty() || song.Playing || song.InstrumentCount() >= TSong::MaxInstruments)
    return false;
  auto instrument = std::make_unique<TDrumInstrument>();
  // The name comes from the first file even if that file later fails to load.
  instrument->Name = QFileInfo(files.constFirst())
                         .completeBaseName()
                         .left(TRX_EditInstrumentForm::MaxNameLength)
                         .toStdString();
  // Slot advances only on a successful load, so failures leave no gaps: files A (fails), B, C load
  // into slots 0 and 1.
  int slot = 0;
  QStringList failures;
  for (const QString& file : files) {
    // Once every sample slot is filled, each further file is only listed as a failure.
    if (slot >= SampleSlotCount) {
      failures << file + ": more than ten files";
      continue;
    }
    std::string whyNot;
    // An empty path means the check refused the file; a generic reason stands in when whyNot stays
    // empty.
    const std::string path = CheckSampleFile(file.toStdString(), song.Folder, whyNot);
    if (!path.empty() && instrument->LoadSample(slot, path, &whyNot) == 0) {
      ++slot;
    } else {
      failures << file + ": " +
                      QString::fromStdString(whyNot.empty() ? "cannot be loaded" : whyNot);
    }
  }
  if (slot > 0) {
    const int before = song.InstrumentCount();
    Logic.Push(new TAddInstrumentCommand(Logic, std::move(instrument)));
    if (song.InstrumentCount() > before) List.SelectRow(before);
  }
  if (!failures.isEmpty()) {
    // One warning lists every failed file, headed by whether an instrument was still added.
    const QString text =
        (slot > 0 ? QString("Some files were left out:\n")
                  : QString("No instrument was made: no file could be loaded.\n")) +
        failures.join("\n");
    TPrompt::Current().Ask(text.toStdString(), TPromptIcon::Warning, TPromptButtons::Ok);
  }
  return slot > 0;
}
