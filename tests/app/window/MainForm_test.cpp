// The main window: start-up, song events carried to the UI thread, the playback lock, undo
// through the menu keys, the panels' places, and the settings written on close.
#include <thread>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "MainFormFixture.h"
#include "app/grid/PatternGrid.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/panels/HitTemplatePanel.h"
#include "app/panels/InstrumentListView.h"
#include "app/panels/PatternListView.h"
#include "app/panels/PatternPanel.h"
#include "app/panels/SongPanel.h"
#include "app/panels/SongSequenceList.h"
#include "model/DrumPattern.h"
#include "model/Song.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsType.h"

namespace {

// Adds nothing to the fixture; it only names the suite.
class MainForm : public MainFormFixture {};

TEST_F(MainForm, StartWithoutArgumentsShowsANewSong) {
  TRX_MainForm& window = Open();
  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [New Song]");
  TSong& song = window.Song();
  EXPECT_EQ(song.PatternCount(), 1);
  // A new song has one pattern with one track and a sequence one entry long.
  EXPECT_EQ(song.Patterns[0]->TrackCount, 1);
  EXPECT_EQ(song.SequenceLength, 1);
  EXPECT_EQ(song.InstrumentCount(), 0);
  EXPECT_TRUE(Prompt.Asked.empty());
  EXPECT_FALSE(ActionOf("SaveSong").isEnabled());
  // Edit mode starts checked and looping starts off.
  EXPECT_TRUE(ActionOf("EditModeToggle").isChecked());
  EXPECT_FALSE(ActionOf("PlayLooped").isChecked());
  EXPECT_EQ(window.SongPanel().SongNameEdit()->text(), "New Song");
  EXPECT_EQ(window.SongPanel().PlaytimeLabel()->text(), "0:00:02");
  // The window's font reaches every panel: Tahoma, 11 pixels high.
  const QFontInfo font(window.SongPanel().SongNameEdit()->font());
  EXPECT_EQ(font.family(), "Tahoma");
  EXPECT_EQ(font.pixelSize(), 11);
}

TEST_F(MainForm, StartOnASongFileShowsItsFileName) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [demo.rx]");
  EXPECT_GT(window.Song().PatternCount(), 1);
  EXPECT_TRUE(Prompt.Asked.empty());
}

TEST_F(MainForm, NamesHoldingQtMarksShowAsWritten) {
  TRX_MainForm& window = Open();
  // Qt treats "[*]" in a window title as the modified-mark placeholder and "&" as an access
  // letter. The platform title read below shows whether the name came through literally.
  window.Song().Name = "Mine [*] & yours";
  // Pushes the renamed song into the caption.
  window.Logic().RefreshAll();
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_EQ(window.windowHandle()->title(), "Ruxbeat - [Mine [*] & yours]");
}

TEST_F(MainForm, MenusAndBarsShowTheirCommandsWithTheirTexts) {
  TRX_MainForm& window = Open();
  QAction& copy = ActionOf("CopySelection");
  // The "&" marks the access letter o in the menu text.
  EXPECT_EQ(copy.text(), "C&opy");
  EXPECT_EQ(copy.toolTip(), "Copy current selection");
  EXPECT_EQ(copy.statusTip(), "Copy current selection");
  EXPECT_EQ(copy.property("category").toString(), "Edit");

  // Tool buttons show no access letters; the file buttons show only their icons.
  auto button = [&](QToolBar& bar, const char* name) {
    // widgetForAction gives the button a bar made for an action, or null if the action is not on
    // that bar.
    return qobject_cast<QToolButton*>(bar.widgetForAction(&ActionOf(name)));
  };
  QToolButton* playLooped = button(window.TransportToolbar(), "PlayLooped");
  ASSERT_NE(playLooped, nullptr);
  EXPECT_EQ(playLooped->text(), "Play looped");
  EXPECT_EQ(button(window.FileEditToolBar(), "NewSong")->toolButtonStyle(), Qt::ToolButtonIconOnly);
  for (const char* name : {"NewSong", "PlaySong", "Stop", "CutSelection", "Undo"})
    EXPECT_FALSE(ActionOf(name).icon().isNull()) << name;

  QStringList transport;
  for (QAction* action : window.TransportToolbar().actions())
    transport << (action->isSeparator() ? "-" : action->objectName());
  // Toolbar order, with "-" for each separator.
  EXPECT_EQ(transport.join(' '),
            "PlaySong ResumeSong - PlayPattern ResumePattern - Stop - PlayLooped - RecordMidi "
            "Metronome");

  QStringList popup;
  for (QAction* action : window.PopupMenu("PatternToEditPopupMenu")->actions())
    popup << (action->isSeparator() ? "-" : action->objectName());
  EXPECT_EQ(popup.join(' '), "EditHit DeleteHit - AddTrack DeleteTrack");
}

// The first step of a start runs inside the command: its events are posted, so the lock
// follows only once the event loop runs, and the lock and unlock follow the song's events.
TEST_F(MainForm, TransportPostsItsEventsAndTheLockFollowsThem) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  QSignalSpy cursor(&window, &TRX_MainForm::PlayCursorMoved);

  ActionOf("PlayPattern").trigger();
  // Playing is set at once, but the lock and the cursor wait for posted events that have not run
  // yet.
  EXPECT_TRUE(window.Song().Playing);
  EXPECT_FALSE(window.Logic().PlaybackLocked());
  EXPECT_TRUE(cursor.isEmpty());

  // QTRY_VERIFY spins the event loop until the posted start events have locked the window.
  QTRY_VERIFY(window.Logic().PlaybackLocked());
  EXPECT_FALSE(ActionOf("NewSong").isEnabled());
  EXPECT_FALSE(ActionOf("PlayPattern").isEnabled());
  EXPECT_FALSE(ActionOf("EditModeToggle").isEnabled());
  // Playback forces edit mode off. It must be checked again after the stop.
  EXPECT_FALSE(ActionOf("EditModeToggle").isChecked());
  EXPECT_FALSE(ActionOf("CutSelection").isEnabled());
  EXPECT_FALSE(ActionOf("Undo").isEnabled());
  EXPECT_FALSE(window.PatternPanel().PatternList()->isEnabled());
  EXPECT_TRUE(ActionOf("Stop").isEnabled());
  // At least two posted steps show that the cursor keeps moving while the pattern plays.
  QTRY_VERIFY(cursor.count() >= 2);

  ActionOf("Stop").trigger();
  EXPECT_FALSE(window.Song().Playing);
  // The unlock also arrives through a posted event, so it is waited for.
  QTRY_VERIFY(!window.Logic().PlaybackLocked());
  EXPECT_TRUE(ActionOf("NewSong").isEnabled());
  EXPECT_TRUE(ActionOf("EditModeToggle").isChecked());
  EXPECT_TRUE(ActionOf("CutSelection").isEnabled());
  EXPECT_TRUE(window.PatternPanel().PatternList()->isEnabled());

  // A stop raised twice more, late, from the timer's side changes nothing.
  std::thread late([&] {
    // Raises the song's stop event directly, off the UI thread, as a stop that arrives after Stop
    // already ran.
    window.Song().OnPlaybackStop(window.Song());
    window.Song().OnPlaybackStop(window.Song());
  });
  late.join();
  // Delivers whatever the two late stops posted. The window must stay unlocked and in edit mode.
  QApplication::processEvents();
  EXPECT_FALSE(window.Logic().PlaybackLocked());
  EXPECT_TRUE(window.Logic().EditingMode());
  EXPECT_TRUE(ActionOf("EditModeToggle").isChecked());
}

// Only the current pattern's steps move the cursor, whichever thread raises them, and the
// cursor moves on the UI thread with the position read when the posted call runs.
TEST_F(MainForm, StepsOfTheCurrentPatternOnlyMoveTheCursor) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  TSong& song = window.Song();
  ASSERT_GE(song.PatternCount(), 2);
  std::vector<int> steps;
  bool onUiThread = true;
  QObject::connect(&window, &TRX_MainForm::PlayCursorMoved, [&](int step) {
    steps.push_back(step);
    // Turns false for good if any cursor move is delivered on a thread other than the
    // application's.
    onUiThread = onUiThread && QThread::currentThread() == QApplication::instance()->thread();
  });

  auto raiseStep = [&](int pattern, int position) {
    // Sets the position and raises the step from a separate thread, as the timer would. The join
    // ensures the posted call is queued before processEvents runs it.
    std::thread timer([&] {
      song.Patterns[pattern]->Position = position;
      song.Patterns[pattern]->OnStep(*song.Patterns[pattern]);
    });
    timer.join();
    QApplication::processEvents();
  };

  // Trace: with pattern 0 shown, the step of pattern 1 at 3 is ignored and the step of pattern 0
  // at 5 gives {5}.
  window.SelectPattern(0);
  raiseStep(1, 3);
  EXPECT_TRUE(steps.empty());
  raiseStep(0, 5);
  EXPECT_EQ(steps, std::vector<int>{5});

  // With pattern 1 shown, the step of pattern 0 at 6 is ignored and the step of pattern 1 at 2
  // adds 2, giving {5, 2}.
  window.SelectPattern(1);
  raiseStep(0, 6);
  raiseStep(1, 2);
  EXPECT_EQ(steps, (std::vector<int>{5, 2}));
  EXPECT_TRUE(onUiThread);
}

TEST_F(MainForm, UndoAndRedoKeysFollowTheStackAndTheCaptionMark) {
  TRX_MainForm& window = Open();
  TMainFormLogic& logic = window.Logic();
  // The command's edit runs at once on push; hit() checks the same cell the command fills.
  logic.Push(new TPatternHitsCommand(logic, 0, "Place hit",
                                     [](TDrumPattern& p) { p.SetTrackSingleHit(0, 2, 100); }));
  auto hit = [&] { return window.Song().Patterns[0]->Tracks[0]->Hits[2] != nullptr; };
  ASSERT_TRUE(hit());
  // " *" in the caption marks the song as changed and enables Save.
  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [New Song *]");
  EXPECT_TRUE(ActionOf("SaveSong").isEnabled());
  EXPECT_TRUE(ActionOf("Undo").isEnabled());

  Press(Qt::CTRL | Qt::Key_Z);
  EXPECT_FALSE(hit());
  // Undo to the pushed state's start clears the mark and disables Save again.
  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [New Song]");
  EXPECT_FALSE(ActionOf("SaveSong").isEnabled());

  // Both Ctrl+Y and Ctrl+Shift+Z redo, each checked after a fresh undo.
  Press(Qt::CTRL | Qt::Key_Y);
  EXPECT_TRUE(hit());
  Press(Qt::CTRL | Qt::Key_Z);
  EXPECT_FALSE(hit());
  Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
  EXPECT_TRUE(hit());
  EXPECT_EQ(window.windowTitle(), "Ruxbeat - [New Song *]");
}

TEST_F(MainForm, PanelsAndTheirGroupsStandWhereTheLayoutPutsThem) {
  TRX_MainForm& window = Open(std::nullopt, {1200, 800});
  // bottom() is inclusive, so the +1 gives the first row below the toolbar.
  const int toolBarBottom = window.TransportToolbar().geometry().bottom() + 1;
  const int statusHeight = window.statusBar()->height();

  const QRect hit = window.HitTemplatePanel().geometry();
  // The hit panel sits 8 pixels in from the left and 8 below the toolbar; its group sits 8 in from
  // the panel's edges.
  EXPECT_EQ(hit, QRect(8, toolBarBottom + 8, 866, 108));
  EXPECT_EQ(window.HitTemplatePanel().Group()->geometry(), QRect(8, 8, 850, 92));

  const QRect songPanel = window.SongPanel().geometry();
  // Trace at 1200x800: the song panel is 300 wide, starts at x 892 (8 from the right edge), starts
  // 8 below the hit panel, and ends 8 above the status bar.
  EXPECT_EQ(songPanel, QRect(1200 - 300 - 8, hit.bottom() + 1 + 8, 300,
                             800 - (hit.bottom() + 1 + 8) - statusHeight - 8));
  const QRect patternPanel = window.PatternPanel().geometry();
  // The pattern panel is 1200 - 308 - 16 = 876 wide from x 8. It ends at 884, leaving an 8-pixel
  // gap before the song panel at 892, and it shares the song panel's top and height.
  EXPECT_EQ(patternPanel, QRect(8, songPanel.top(), 1200 - 308 - 16, songPanel.height()));

  TPatternPanel& patterns = window.PatternPanel();
  EXPECT_EQ(patterns.ListGroup()->geometry(), QRect(8, 8, 242, 199));
  EXPECT_EQ(patterns.PropertiesGroup()->geometry(), QRect(258, 8, 250, 199));
  // The grid starts at y 215 = 8 + 199 + 8, below the two groups. Its height is the panel's minus
  // 199 and three 8-pixel gaps.
  EXPECT_EQ(patterns.PatternGrid()->geometry(),
            QRect(8, 215, patternPanel.width() - 16, patternPanel.height() - 199 - 24));

  TSongPanel& songs = window.SongPanel();
  EXPECT_EQ(songs.PropertiesGroup()->geometry(), QRect(8, 8, 242, 76));
  // The page control starts at y 92 = 8 + 76 + 8. The playtime group starts right below it at 76 +
  // pages + 16 = 92 + pages and is 40 high. That leaves an 8-pixel bottom margin, since the panel
  // is pages + 140 high.
  const int pages = songPanel.height() - 76 - 64;
  EXPECT_EQ(songs.PageControl()->geometry(), QRect(8, 92, 300 - 16, pages));
  EXPECT_EQ(songs.PlaytimeGroup()->geometry(), QRect(8, 76 + pages + 16, 300 - 16, 40));
  EXPECT_EQ(songs.PageControl()->tabText(0), "Song Sequence");
  EXPECT_EQ(songs.PageControl()->tabText(1), "Instruments");
  EXPECT_EQ(songs.SongNameEdit()->maxLength(), 32);
  const QFontInfo playtimeFont(songs.PlaytimeLabel()->font());
  EXPECT_EQ(playtimeFont.family(), "Tahoma");
  EXPECT_TRUE(playtimeFont.bold());
  EXPECT_EQ(playtimeFont.pixelSize(), 13);

  // Narrower: the song panel keeps its least width. Without the pattern panel it spans the
  // client; without the hit panel everything moves up.
  window.resize(1000, 800);
  // At 1000 wide the song panel keeps 272 instead of shrinking.
  EXPECT_EQ(window.SongPanel().width(), 272);
  ActionOf("PatternPanelToggleShow").trigger();
  EXPECT_EQ(window.SongPanel().geometry().left(), 8);
  // With the pattern panel hidden, the song panel spans 1000 - 16 = 984 with 8-pixel margins.
  EXPECT_EQ(window.SongPanel().width(), 1000 - 16);
  ActionOf("HitPanelToggleShow").trigger();
  // With the hit panel hidden too, the song panel takes the hit panel's former top.
  EXPECT_EQ(window.SongPanel().geometry().top(), toolBarBottom + 8);
}

TEST_F(MainForm, ClosingWritesTheWindowBoundsAndEverySetting) {
  TRX_MainForm& window = Open(std::nullopt, {1100, 700});
  // Set on the shared settings before closing, then read back from the store after close.
  Settings.SaveNumBackups = 2;
  window.move(40, 30);
  ASSERT_TRUE(window.close());
  // Defaults that differ from the expected values make a missing key fail the check.
  EXPECT_EQ(ReadRegInteger("Width", 0), 1100);
  EXPECT_EQ(ReadRegInteger("Height", 0), 700);
  EXPECT_EQ(ReadRegInteger("Left", 0), 40);
  EXPECT_EQ(ReadRegInteger("Top", 0), 30);
  // The default of true makes a missing Maximized entry fail the check.
  EXPECT_FALSE(ReadRegBool("Maximized", true));
  EXPECT_EQ(ReadRegInteger("SaveNumBackups", 0), 2);
}

TEST_F(MainForm, StartUpPlacesTheWindowFromTheSettingsAndMaximizesIt) {
  WriteRegInteger("Width", 950);
  WriteRegInteger("Height", 700);
  WriteRegBool("Maximized", true);
  // The window is built but never shown, so only the settings decide its state.
  TRX_MainForm window;
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  // The normal geometry keeps the stored size while the window is maximized.
  EXPECT_EQ(window.normalGeometry().size(), QSize(950, 700));
  EXPECT_GE(window.minimumWidth(), 882);
  EXPECT_GE(window.minimumHeight(), 605);
}

TEST_F(MainForm, ClosingWithChangesAsksAndCancelKeepsTheWindow) {
  TRX_MainForm& window = Open();
  TMainFormLogic& logic = window.Logic();
  logic.Push(new TPatternHitsCommand(logic, 0, "Place hit",
                                     [](TDrumPattern& p) { p.SetTrackSingleHit(0, 0, 90); }));
  Prompt.Answer = TPromptAnswer::Cancel;
  // close() returns false when the window ignores the close, here because the prompt answered
  // Cancel.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(Prompt.Asked,
            std::vector<std::string>{"Song has been changed. Do you want to save the changes?"});
  // No closes without saving, and no second question is checked.
  Prompt.Answer = TPromptAnswer::No;
  EXPECT_TRUE(window.close());
}

// The grid shows the current pattern, follows the options, and its cursor follows the steps
// the timer thread raises for that pattern.
TEST_F(MainForm, PatternGridShowsTheCurrentPatternAndItsCursor) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  TSong& song = window.Song();
  TPatternGrid& grid = *window.PatternPanel().PatternGrid();
  ASSERT_GE(song.PatternCount(), 2);
  // The loop ends with pattern 0 shown, which the step raised below relies on.
  for (int index : {1, 0}) {
    window.SelectPattern(index);
    const TDrumPattern& pattern = *song.Patterns[index];
    EXPECT_EQ(grid.Pattern(), &pattern);
    // The grid has one more column than the pattern has steps, and one more row than its tracks. A
    // pattern without tracks still counts as one track.
    EXPECT_EQ(grid.Geometry().ColumnCount(), pattern.StepCount() + 1);
    EXPECT_EQ(grid.Geometry().RowCount(), std::max(pattern.TrackCount, 1) + 1);
  }
  TDrumPattern& pattern = *song.Patterns[0];
  const int last = grid.Geometry().RowCount() - 1;
  std::thread timer([&] {
    pattern.Position = 6;
    pattern.OnStep(pattern);
  });
  timer.join();
  // Trace: position 6 becomes column 7, covering rows 1 through the last one. The posted call is
  // awaited before the checks.
  QTRY_VERIFY(grid.Selection() == (TGridRect{7, 1, 7, last}));
  EXPECT_EQ(grid.Selection(), (TGridRect{7, 1, 7, last}));
  EXPECT_EQ(grid.CurrentCell().Column, 7);

  EXPECT_TRUE(grid.EditingMode());
  ActionOf("EditModeToggle").trigger();
  EXPECT_FALSE(grid.EditingMode());

  // The global value is put back after the check, so later code in this test sees it unchanged.
  const bool fancy = Settings.UseFancyGraphics;
  Settings.UseFancyGraphics = !fancy;
  window.ApplyOptions();
  EXPECT_EQ(grid.Fancy(), !fancy);
  Settings.UseFancyGraphics = fancy;
}

// At the window's default size the pattern list and the song sequence show every title and
// every value whole, without a scroll bar; only pattern names may be cut short.
TEST_F(MainForm, AtTheDefaultSizeTheListsShowTheirColumnsWhole) {
  // The second member of each pair is the names column, whose row values may be cut short. Only
  // its title must fit.
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG, QSize(DefaultWindowWidth, DefaultWindowHeight));
  QApplication::processEvents();
  const std::pair<QTableView*, int> lists[] = {
      {window.PatternPanel().PatternList(), 0},
      {window.SongPanel().SongSequenceList(), 1},
  };
  for (const auto& [list, names] : lists) {
    SCOPED_TRACE(list->objectName().toStdString());
    const QAbstractItemModel& model = *list->model();
    const QFontMetrics metrics(list->font());
    int total = 0;
    for (int column = 0; column < model.columnCount(); ++column) {
      int widest = metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString());
      if (column != names) {
        for (int row = 0; row < model.rowCount(); ++row)
          widest = std::max(widest,
                            metrics.horizontalAdvance(model.index(row, column).data().toString()));
      }
      // Strictly greater, so each column is wider than its widest text.
      EXPECT_GT(list->columnWidth(column), widest) << column;
      total += list->columnWidth(column);
    }
    // All columns together must fit the viewport, which is why no scroll bar shows.
    EXPECT_LE(total, list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  }
}

// The instrument list is too narrow there for its six columns: the index and the volume show
// whole, the texts of the others are cut short, and no scroll bar hides a column.
TEST_F(MainForm, AtTheDefaultSizeTheInstrumentListNeedsNoScrollBar) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG, QSize(DefaultWindowWidth, DefaultWindowHeight));
  TInstrumentListView* list = window.SongPanel().InstrumentList();
  // The instrument page is made current so the list is laid out before it is measured.
  window.SongPanel().PageControl()->setCurrentWidget(list);
  QApplication::processEvents();
  ASSERT_GT(list->model()->rowCount(), 1);
  const QAbstractItemModel& model = *list->model();
  const QFontMetrics metrics(list->font());
  int total = 0;
  for (int column = 0; column < model.columnCount(); ++column) {
    total += list->columnWidth(column);
    EXPECT_GT(list->columnWidth(column), 0) << column;
  }
  // Columns 0 and 2 must show their widest text whole.
  for (int column : {0, 2}) {
    int widest = metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < model.rowCount(); ++row)
      widest =
          std::max(widest, metrics.horizontalAdvance(model.index(row, column).data().toString()));
    EXPECT_GT(list->columnWidth(column), widest) << column;
  }
  EXPECT_LE(total, list->viewport()->width());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());

  // A wide window leaves room for every column's title.
  window.resize(2400, 900);
  QApplication::processEvents();
  for (int column = 0; column < model.columnCount(); ++column)
    EXPECT_GT(list->columnWidth(column),
              metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString()))
        << column;
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// The user's selection lasts while the same pattern stays shown as it was; another pattern,
// a new one, or a pattern whose position moved shows the cursor: the column of its position,
// all tracks.
TEST_F(MainForm, AnotherOrAChangedPatternShowsTheCursorColumn) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  TSong& song = window.Song();
  TPatternGrid& grid = *window.PatternPanel().PatternGrid();
  ASSERT_GE(song.PatternCount(), 2);
  auto cursorOf = [&](int pattern) {
    // The cursor column is the position plus one and spans rows 1 through the last one. Position 3
    // gives column 4, as checked below.
    const int column = song.Patterns[pattern]->Position + 1;
    return TGridRect{column, 1, column, grid.Geometry().RowCount() - 1};
  };
  window.SelectPattern(0);
  song.Patterns[1]->Position = 3;
  // A user selection on pattern 0 is replaced by the cursor once pattern 1 is shown.
  grid.SetSelection({5, 2, 5, 2});  // a Ctrl+click
  window.SelectPattern(1);
  EXPECT_EQ(grid.Selection(), cursorOf(1));
  EXPECT_EQ(grid.Selection().Left, 4);

  grid.SetSelection({5, 2, 5, 2});
  ActionOf("AddPattern").trigger();
  const int added = window.CurrentPattern();
  // The added pattern becomes current and is the last in the song.
  ASSERT_EQ(added, song.PatternCount() - 1);
  EXPECT_EQ(grid.Geometry().RowCount(), song.Patterns[added]->TrackCount + 1);
  EXPECT_EQ(grid.Selection(), cursorOf(added));

  // Stopped at step 8, then a random pattern: the cursor goes where playback starts.
  TDrumPattern& pattern = *song.Patterns[added];
  // Position 8 puts the cursor at column 9. Randomizing resets the position to 0, so the cursor
  // moves to column 1.
  pattern.Position = 8;
  grid.UpdatePlayCursor();
  EXPECT_EQ(grid.Selection().Left, 9);
  ActionOf("RandomizePattern").trigger();
  EXPECT_EQ(pattern.Position, 0);
  EXPECT_EQ(grid.Selection(), cursorOf(added));

  // A dialog or a rename shows the same pattern again: the user's selection stays.
  grid.SetSelection({3, 1, 6, 2});
  // Every refresh flag set. Redrawing the same unchanged pattern keeps the user's selection.
  window.Logic().RefreshViews(~0u);
  EXPECT_EQ(grid.Selection(), (TGridRect{3, 1, 6, 2}));
}

}  // namespace
