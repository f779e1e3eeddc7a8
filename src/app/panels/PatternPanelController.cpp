/*
 * Connects the pattern panel and the song name edit to a TPatternCommands that this object owns,
 * and to the main window. The constructor points the list model at the window's song and sets up a
 * column fitter before making the connections. Each edit goes through a command and is then read
 * back from the song by ShowPatternProperties or ShowSongName, so the editors show the value that
 * was actually stored. RefreshPatternList rebuilds the rows and selects the current pattern
 * without emitting PatternChosen.
 */
#include "app/panels/PatternPanelController.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>

#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternCommands.h"
#include "app/panels/ColumnFitter.h"
#include "app/panels/PatternListModel.h"
#include "app/panels/PatternListView.h"
#include "app/panels/PatternPanel.h"
#include "app/panels/PatternProperties.h"
#include "app/panels/SongPanel.h"
#include "app/window/MainForm.h"
#include "model/Song.h"

TPatternPanelController::TPatternPanelController(TRX_MainForm& window,
                                                 std::function<void()> cancelPendingCut)
    : QObject(),
      Window(window),
      PatternCommands(
          std::make_unique<TPatternCommands>(window.Logic(), std::move(cancelPendingCut))) {
  // The model must have the song before the fitter and the list read any rows.
  Window.PatternPanel().PatternListModel()->SetSong(&Window.Song());
  // The names take what the "Length" column leaves of the list's width.
  TPatternListModel* model = Window.PatternPanel().PatternListModel();
  // Column 0, the name, is the column given to the fitter. Its texts include the title as row 0,
  // hence the row count plus one.
  Columns = new TColumnFitter(
      *Window.PatternPanel().PatternList(), 0, [model] { return model->rowCount() + 1; },
      [model](int row, int column) { return model->CellText(row, column); });
  ConnectList();
  ConnectEditors();
  ConnectActions();
}

TPatternPanelController::~TPatternPanelController() = default;

void TPatternPanelController::ConnectList() {
  TPatternListView* list = Window.PatternPanel().PatternList();
  connect(list, &TPatternListView::PatternChosen, this,
          [this](int pattern) { Window.SelectPattern(pattern); });
  connect(list, &TPatternListView::PopupRequested, this, [this](const QPoint& pos) {
    if (QMenu* menu = Window.PopupMenu("PatternListPopupMenu")) menu->popup(pos);
  });
}

void TPatternPanelController::ConnectEditors() {
  using P = TPatternCommands::TProperty;
  TPatternProperties* editors = Window.PatternPanel().Properties();
  // Whatever the pattern made of an edit (a refused value included) is shown at once.
  auto number = [this](P property) {
    // Each numeric editor gets its own closure holding its property, so one helper serves all four
    // fields.
    return [this, property](int value, int session) {
      PatternCommands->SetPatternNumber(property, value, session);
      ShowPatternProperties();
    };
  };
  connect(editors, &TPatternProperties::NameEdited, this, [this](const QString& name, int session) {
    PatternCommands->SetPatternName(name.toStdString(), session);
    ShowPatternProperties();
  });
  connect(editors, &TPatternProperties::TempoEdited, this, number(P::Tempo));
  connect(editors, &TPatternProperties::BeatsEdited, this, number(P::Beats));
  connect(editors, &TPatternProperties::BeatTypeEdited, this, number(P::BeatType));
  connect(editors, &TPatternProperties::StepsPerBeatEdited, this, number(P::StepsPerBeat));
  connect(editors, &TPatternProperties::TempoLeftUncommitted, this,
          [this](int pattern, int tempo, int session) {
            // The pattern is passed explicitly, so a tempo typed for one pattern is stored there
            // even after the current pattern changed.
            PatternCommands->SetPatternNumber(P::Tempo, tempo, session, pattern);
            ShowPatternProperties();
          });

  QLineEdit* songName = Window.SongPanel().SongNameEdit();
  connect(songName, &QLineEdit::textEdited, this, [this](const QString& name) {
    PatternCommands->SetSongName(name.toStdString(), SongNameSession);
    ShowSongName();
  });
  // Keystrokes between two editingFinished signals share one session number.
  connect(songName, &QLineEdit::editingFinished, this, [this] { ++SongNameSession; });
}

void TPatternPanelController::ConnectActions() {
  auto on = [this](const char* name, bool (TPatternCommands::*command)()) {
    // An action that is not found by name is left unconnected. The command's bool result is
    // dropped.
    if (QAction* action = Window.Action(name)) {
      connect(action, &QAction::triggered, this,
              [this, command] { (PatternCommands.get()->*command)(); });
    }
  };
  on("AddPattern", &TPatternCommands::AddPattern);
  on("AddCopiedPattern", &TPatternCommands::AddCopiedPattern);
  on("DeletePattern", &TPatternCommands::DeletePattern);
}

void TPatternPanelController::RefreshPatternList() {
  TPatternPanel& panel = Window.PatternPanel();
  TPatternListModel& model = *panel.PatternListModel();
  TPatternListView& list = *panel.PatternList();
  const TSong& song = Window.Song();
  // -1 clears the selection of an empty song. The refresh runs inside ShowRow so that rows
  // appearing or disappearing are not reported as a choice.
  list.ShowRow(song.PatternCount() > 0 ? Window.CurrentPattern() : -1, [&] { model.Refresh(); });

  Columns->Fit();
}

void TPatternPanelController::ShowPatternProperties() {
  TSong& song = Window.Song();
  const int current = Window.CurrentPattern();
  const bool shown = current >= 0 && current < song.PatternCount();
  // A current index outside the song's patterns shows a null pattern.
  Window.PatternPanel().Properties()->Show(shown ? song.Patterns[current] : nullptr, current);
}

void TPatternPanelController::ShowSongName() {
  QLineEdit* edit = Window.SongPanel().SongNameEdit();
  const QString name = QString::fromStdString(Window.Song().Name);
  // Rewriting the same text would move the cursor of someone typing in the middle of it.
  if (edit->text() != name) edit->setText(name);
}
