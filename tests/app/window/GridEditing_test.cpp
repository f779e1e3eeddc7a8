// Editing the current pattern with the mouse on the window's pattern grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <algorithm>

#include "MainFormFixture.h"
#include "app/dialogs/DialogRunner.h"
#include "app/grid/GridMouseEditing.h"
#include "app/grid/PatternGrid.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/panels/PatternPanel.h"
#include "model/Song.h"

namespace {

// Each test starts on the demo song's first pattern, scrolled to the top left. It needs at least
// two tracks, since the tests use tracks 0 and 1.
class GridEditing : public MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    Open(RUXBEAT_DEMO_SONG);
    Window->SelectPattern(0);
    Grid = Window->PatternPanel().PatternGrid();
    Grid->horizontalScrollBar()->setValue(0);
    Grid->verticalScrollBar()->setValue(0);
    ASSERT_GE(Pattern().TrackCount, 2);
  }
  TDrumPattern& Pattern() { return *Window->Song().Patterns[Window->CurrentPattern()]; }
  const TDrumHit* Hit(int track, int step) { return Pattern().Tracks[track]->Hits[step].get(); }
  // A step of `track` with nothing in it.
  int EmptyStep(int track) {
    for (int step = 0; step < Pattern().StepCount(); ++step)
      if (!Hit(track, step)) return step;
    ADD_FAILURE() << "track " << track << " is full";
    return 0;
  }
  QPoint Centre(TGridCell cell) const {
    return Grid->Geometry().CellRect(cell, Grid->ScrollOffset()).center();
  }
  void Press(TGridCell cell, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(Grid->viewport(), Qt::LeftButton, modifiers, Centre(cell));
  }
  void Release(TGridCell cell, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseRelease(Grid->viewport(), Qt::LeftButton, modifiers, Centre(cell));
  }
  // A move with the left button held and no button changing is what the grid sees between the
  // press and the release of a drag.
  void DragTo(TGridCell cell) {
    QMouseEvent move(QEvent::MouseMove, Centre(cell), Grid->viewport()->mapToGlobal(Centre(cell)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid->viewport(), &move);
  }
  void Click(TGridCell cell, Qt::KeyboardModifiers modifiers = {}) {
    Press(cell, modifiers);
    Release(cell, modifiers);
  }
  // Column 0 holds the track headings and row 0 the beat scale, so step s of track t is the cell
  // {s + 1, t + 1}.
  TGridCell CellOf(int track, int step) const { return {step + 1, track + 1}; }

  TPatternGrid* Grid = nullptr;
};

// Without Randomize the template places 96; with it, any value from 81 to 111. A second click
// removes the hit, and each click is its own undo step.
TEST_F(GridEditing, ClickPlacesFromTheTemplateAndRemovesThroughTheUndoStack) {
  struct Case {
    bool Randomize;
    int Low, High;
  };
  for (const Case c : {Case{false, 96, 96}, Case{true, 81, 111}}) {
    Window->HitTemplate().Randomize = c.Randomize;
    const int step = EmptyStep(0);
    const int undoBefore = Window->Logic().UndoStack().count();
    Click(CellOf(0, step));
    ASSERT_NE(Hit(0, step), nullptr);
    // A copy, so the velocities can still be compared after the hit is removed and put back.
    const TDrumHit placed = *Hit(0, step);
    EXPECT_FALSE(placed.IsTuplet());
    EXPECT_GE(placed.Velocities[0], c.Low);
    EXPECT_LE(placed.Velocities[0], c.High);
    EXPECT_TRUE(Window->Logic().Modified());
    // The title ends in " *]" while the song has unsaved changes.
    EXPECT_TRUE(Window->windowTitle().endsWith(" *]")) << Window->windowTitle().toStdString();

    Click(CellOf(0, step));
    EXPECT_EQ(Hit(0, step), nullptr);
    // One undo step for placing the hit and one for removing it.
    EXPECT_EQ(Window->Logic().UndoStack().count(), undoBefore + 2);
    // Undo puts the very hit back, redo removes it again.
    Window->Logic().UndoEdit();
    ASSERT_NE(Hit(0, step), nullptr);
    EXPECT_EQ(Hit(0, step)->Velocities, placed.Velocities);
    Window->Logic().UndoEdit();
    EXPECT_EQ(Hit(0, step), nullptr);
    Window->Logic().RedoEdit();
    EXPECT_NE(Hit(0, step), nullptr);
    Window->Logic().RedoEdit();
    EXPECT_EQ(Hit(0, step), nullptr);
  }
}

TEST_F(GridEditing, AClickOnAnySlotOfATupletRemovesItWhole) {
  Pattern().SetTrackTuplet(1, 4, 3, 3, {96, 80, 112});
  // The tuplet covers steps 4 to 6 of track 1; clicking its last slot removes all three.
  Click(CellOf(1, 6));
  for (int step = 4; step <= 6; ++step) EXPECT_EQ(Hit(1, step), nullptr) << step;
}

TEST_F(GridEditing, TupletTemplateAtTheLastStepIsPlacedOnlyWhenItFits) {
  THitTemplate& hitTemplate = Window->HitTemplate();
  hitTemplate.Tuplet = true;
  hitTemplate.Randomize = false;
  const int last = Pattern().StepCount() - 1;
  // A single hit of velocity 0 empties the step, so the last two steps start empty whatever the
  // demo held there.
  Pattern().SetTrackSingleHit(0, last, 0);
  Pattern().SetTrackSingleHit(0, last - 1, 0);

  // A length of 2 from the last step would run past the end, so nothing is placed and no undo step
  // is added.
  hitTemplate.TupletPatternLength = 2;
  const int undoBefore = Window->Logic().UndoStack().count();
  Click(CellOf(0, last));
  EXPECT_EQ(Hit(0, last), nullptr);
  EXPECT_EQ(Window->Logic().UndoStack().count(), undoBefore) << "nothing changed, nothing to undo";

  // A length of 1 fits. With Randomize off, the template's three hits end with 96.
  hitTemplate.TupletPatternLength = 1;
  Click(CellOf(0, last));
  ASSERT_NE(Hit(0, last), nullptr);
  EXPECT_EQ(Hit(0, last)->NumHits, 3);
  EXPECT_EQ(Hit(0, last)->Velocities[2], 96);
}

TEST_F(GridEditing, DraggingAndCtrlClickingOnlySelect) {
  const int a = EmptyStep(0);
  // `b` lies two steps to the right of `a`, or two to the left when `a` is near the end.
  const int b = a + 2 < Pattern().StepCount() ? a + 2 : a - 2;
  const auto hitsBefore = TPatternHitsCommand::Take(Pattern());

  Press(CellOf(0, a));
  DragTo(CellOf(1, b));
  Release(CellOf(1, b));
  EXPECT_EQ(TPatternHitsCommand::Take(Pattern()), hitsBefore);
  // Dragging from track 0 to track 1 selects both rows over the columns from the lower step to the
  // higher, each column being its step plus 1.
  EXPECT_EQ(Grid->Selection(), (TGridRect{std::min(a, b) + 1, 1, std::max(a, b) + 1, 2}));

  Click(CellOf(0, a), Qt::ControlModifier);
  EXPECT_EQ(TPatternHitsCommand::Take(Pattern()), hitsBefore);
  EXPECT_EQ(Grid->Selection(), (TGridRect{a + 1, 1, a + 1, 1}));

  // Ctrl with Shift still toggles.
  Click(CellOf(0, a), Qt::ControlModifier | Qt::ShiftModifier);
  // With Shift added, Ctrl no longer only selects: the empty step `a` gains a hit.
  EXPECT_NE(Hit(0, a), nullptr);
}

TEST_F(GridEditing, OutsideEditingModeOnlyTheBeatScaleAnswers) {
  const int step = EmptyStep(0);
  // Turns editing off, so a click on a cell places nothing.
  Window->Action("EditModeToggle")->trigger();
  ASSERT_FALSE(Window->Logic().EditingMode());
  Click(CellOf(0, step));
  EXPECT_EQ(Hit(0, step), nullptr);

  // The beat scale moves the play position in every mode; the cursor follows.
  Click({6, 0});
  EXPECT_EQ(Pattern().Position, 5);
  QTRY_VERIFY(Grid->Selection().Left == 6);
  EXPECT_EQ(Grid->Selection(), (TGridRect{6, 1, 6, Pattern().TrackCount}));
}

TEST_F(GridEditing, ATrackWithoutInstrumentCanNeitherGainNorLoseHits) {
  const int empty = EmptyStep(1);
  int full = 0;
  while (full < Pattern().StepCount() && !Hit(1, full)) ++full;
  ASSERT_LT(full, Pattern().StepCount());
  Pattern().Tracks[1]->Instrument = nullptr;
  Click(CellOf(1, empty));
  Click(CellOf(1, full));
  EXPECT_EQ(Hit(1, empty), nullptr);
  EXPECT_NE(Hit(1, full), nullptr);
}

// The "-Empty-" track of a new song takes no hit, since a hit sounds an instrument and the song
// has none: the click says what it needs instead of doing nothing without a word.
TEST_F(GridEditing, AClickOnATrackWithoutInstrumentSaysWhatItNeeds) {
  // Open with no song replaces the demo with a new song, and the grid pointer is fetched again
  // afterwards.
  Open();
  Grid = Window->PatternPanel().PatternGrid();
  TSong& song = Window->Song();
  ASSERT_EQ(Pattern().TrackCount, 1);
  ASSERT_EQ(song.InstrumentCount(), 0);
  QStatusBar& status = *Window->statusBar();
  Click(CellOf(0, 2));
  EXPECT_EQ(Hit(0, 2), nullptr);
  EXPECT_FALSE(Window->Logic().Modified());
  // The message says to add an instrument while the song has none; once it has one, the message
  // says to choose one instead.
  EXPECT_TRUE(status.currentMessage().startsWith("This track has no instrument. Add one"))
      << status.currentMessage().toStdString();

  // With an instrument in the song, the track still needs it chosen.
  status.clearMessage();
  Window->Action("AddInstrument")->trigger();
  ASSERT_EQ(song.InstrumentCount(), 1);
  Click(CellOf(0, 2));
  EXPECT_EQ(Hit(0, 2), nullptr);
  EXPECT_TRUE(status.currentMessage().startsWith("This track has no instrument: choose one"))
      << status.currentMessage().toStdString();

  // Chosen, the same click places the hit, and says nothing.
  status.clearMessage();
  Pattern().Tracks[0]->Instrument = song.Instruments[0];
  Click(CellOf(0, 2));
  EXPECT_NE(Hit(0, 2), nullptr);
  EXPECT_TRUE(status.currentMessage().isEmpty());
}

TEST_F(GridEditing, GridKeysRunTheirCommandsOnceAndNotUnderCtrl) {
  // The grid needs focus for the key events below to reach it.
  Grid->setFocus();
  // Space plays the current pattern and stops it; a repeat of the held key does nothing.
  QTest::keyPress(Grid, Qt::Key_Space);
  EXPECT_TRUE(Window->Song().Playing);
  // The last argument marks the press as an auto-repeat, which must not stop playback.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(Grid, &repeat);
  EXPECT_TRUE(Window->Song().Playing);
  QTest::keyRelease(Grid, Qt::Key_Space);
  QTest::keyClick(Grid, Qt::Key_Space);
  EXPECT_FALSE(Window->Song().Playing);
  // Waits until playback lets go, so the following keys find it stopped.
  QTRY_VERIFY(!Window->Logic().PlaybackLocked());

  // Ctrl+S is Save song's key; it never reaches the fill.
  const auto names = Triggered([&] { QTest::keyClick(Grid, Qt::Key_S, Qt::ControlModifier); });
  EXPECT_EQ(std::count(names.begin(), names.end(), "FillSelectionSingleHits"), 0);
  const auto plain = Triggered([&] { QTest::keyClick(Grid, Qt::Key_S); });
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "FillSelectionSingleHits"), 1);
}

TEST_F(GridEditing, StatusBarSaysWhatLiesUnderThePointer) {
  Pattern().SetTrackTuplet(1, 4, 3, 3, {96, 80, 112});
  Pattern().SetTrackSingleHit(0, 2, 96);
  // Sends a move with no button held, as a pointer passing over, and returns the status panel's
  // text.
  auto hover = [&](TGridCell cell) {
    QMouseEvent move(QEvent::MouseMove, Centre(cell), Grid->viewport()->mapToGlobal(Centre(cell)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Grid->viewport(), &move);
    return Window->StatusPanel().text().toStdString();
  };
  EXPECT_EQ(hover(CellOf(0, 2)), "Single hit: 96");
  // Step 6 is a continuation slot of the tuplet, yet the status shows the head's velocities.
  EXPECT_EQ(hover(CellOf(1, 6)), "Tuplet: 96,80,112");
  // Over the beat scale the panel is empty.
  EXPECT_EQ(hover({3, 0}), "");
}

TEST_F(GridEditing, RightClickCapturesThePopupCellAndDeleteHitActsOnIt) {
  QMenu* menu = Window->PopupMenu("PatternToEditPopupMenu");
  ASSERT_NE(menu, nullptr);
  TGridMouseEditing& mouse = Window->GridMouseEditing();
  auto rightClick = [&](QPoint at) {
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, at);
  };
  Pattern().SetTrackSingleHit(0, 2, 96);

  // Below the last track: outside all cells; the menu opens, Delete hit does nothing.
  const int below = TGridGeometry::RowTop(Pattern().TrackCount + 1) + 5;
  // The point must lie inside the viewport, or the click would miss the grid altogether.
  ASSERT_LT(below, Grid->viewport()->height());
  rightClick(QPoint(120, below));
  EXPECT_EQ(mouse.PopupCell(), (TGridCell{-1, -1}));
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  const auto before = TPatternHitsCommand::Take(Pattern());
  Window->Action("DeleteHit")->trigger();
  EXPECT_EQ(TPatternHitsCommand::Take(Pattern()), before);

  // Over a hit: the menu's Delete hit removes it.
  rightClick(Centre(CellOf(0, 2)));
  EXPECT_EQ(mouse.PopupCell(), CellOf(0, 2));
  // The right click also selects the cell under it.
  EXPECT_EQ(Grid->Selection(), (TGridRect{3, 1, 3, 1}));
  menu->hide();
  Window->Action("DeleteHit")->trigger();
  EXPECT_EQ(Hit(0, 2), nullptr);

  // A menu left over from another pattern does nothing on the one shown now.
  Window->Logic().UndoEdit();
  ASSERT_NE(Hit(0, 2), nullptr);
  rightClick(Centre(CellOf(0, 2)));
  menu->hide();
  Window->SelectPattern(1);
  Window->Action("DeleteHit")->trigger();
  Window->SelectPattern(0);
  EXPECT_NE(Hit(0, 2), nullptr);

  // On a track heading the cell is kept for choosing the instrument; no menu.
  TScriptedDialogRunner chooser([](QDialog&) { return false; });
  rightClick(Centre({0, 2}));
  EXPECT_EQ(mouse.PopupCell(), (TGridCell{0, 2}));
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(chooser.Runs(), 1);
}

}  // namespace
