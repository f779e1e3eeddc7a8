// The Edit hit command of the grid's pop-up menu, through the window and the hit dialog.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "MainFormFixture.h"
#include "app/dialogs/DialogRunner.h"
#include "app/dialogs/RX_EditHitForm.h"
#include "app/grid/GridGeometry.h"
#include "app/grid/GridMouseEditing.h"
#include "app/grid/PatternGrid.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/panels/PatternPanel.h"
#include "model/Song.h"

namespace {

// Fills a value-initialised velocity array from a short list, so the slots after the list stay
// zero. For example, {90, 80} gives 90, 80 and then zeros, which is the form the tests compare
// whole arrays in.
TVelocities Velocities(std::vector<int> values) {
  TVelocities velocities{};
  for (std::size_t k = 0; k < values.size(); ++k) velocities[k] = values[k];
  return velocities;
}

// Types `text` over the whole of `edit`, as a user would.
void TypeOver(QLineEdit* edit, const char* text) {
  // ASSERT_NE in a void helper returns from this helper only, not from the test, so the calling
  // test goes on after a null edit.
  ASSERT_NE(edit, nullptr);
  // Selecting all first makes the typed keys replace the old text rather than add to it: "55"
  // typed over "80" leaves "55", not "8055".
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Each test starts on a new song, scrolled to the top left, so the cell rectangles from the grid
// geometry fall on visible pixels of the viewport.
class EditHit : public MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    Open();  // a new song: one pattern of 16 steps with one track
    Grid = Window->PatternPanel().PatternGrid();
    Grid->horizontalScrollBar()->setValue(0);
    Grid->verticalScrollBar()->setValue(0);
    // ASSERT in SetUp stops the test before its body if the new song does not have the one track
    // of 16 steps that the steps used below rely on.
    ASSERT_EQ(Pattern().TrackCount, 1);
    ASSERT_EQ(Pattern().StepCount(), 16);
  }
  // Looks the pattern up again on each call, so after SelectPattern it is the pattern now shown,
  // not the one shown at SetUp.
  TDrumPattern& Pattern() { return *Window->Song().Patterns[Window->CurrentPattern()]; }
  // Null where step `step` of track 0 is empty; a tuplet's continuation slots hold hits too, as
  // ExpectTupletAt checks.
  const TDrumHit* Hit(int step) { return Pattern().Tracks[0]->Hits[step].get(); }
  // A value copy of all hits, so comparing two of them with == shows whether an action or an undo
  // left the hits as they were.
  TPatternHitsCommand::TSnapshot Hits() { return TPatternHitsCommand::Take(Pattern()); }
  // Opens the pop-up menu over `cell` as a right click does, and closes it again.
  void RightClick(TGridCell cell) {
    // The menu is looked up by name and must be open after the click; it is hidden again so later
    // actions can be triggered directly.
    QTest::mouseClick(Grid->viewport(), Qt::RightButton, {},
                      Grid->Geometry().CellRect(cell, Grid->ScrollOffset()).center());
    QMenu* menu = Window->PopupMenu("PatternToEditPopupMenu");
    ASSERT_TRUE(menu->isVisible());
    menu->hide();
  }
  // Right-clicks step `step` of track 0, then chooses Edit hit with `script` answering the
  // dialog; the number of times the dialog was shown.
  int EditAt(int step, const std::function<bool(TRX_EditHitForm&)>& script) {
    // Grid cells count from 1 in both directions, so step s of track 0 is the cell {s + 1, 1}:
    // step 6 is {7, 1}.
    RightClick({step + 1, 1});
    return Choose(script);
  }
  // Triggers Edit hit while the runner answers each dialog. A dialog is accepted only if it is the
  // hit form and the script returns true. Returns the number of dialogs shown, which is 0 where
  // the action opened none.
  int Choose(const std::function<bool(TRX_EditHitForm&)>& script) {
    TScriptedDialogRunner runner([&](QDialog& dialog) {
      auto* form = dynamic_cast<TRX_EditHitForm*>(&dialog);
      EXPECT_NE(form, nullptr);
      // The && keeps the script from running on a null form when the dialog is of another type.
      return form && script(*form);
    });
    ActionOf("EditHit").trigger();
    return runner.Runs();
  }
  template <class T>
  static T* Find(TRX_EditHitForm& form, const QString& name) {
    // Finds a child widget by object name and reports the missing name through a non-fatal
    // expectation, so a renamed widget shows up by name in the output.
    T* widget = form.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  void SetTuplet(int step, int numHits, int patternLength, std::vector<int> velocities) {
    // SetTrackTuplet returns 0 on success. For example, (4, 3, 3, ...) puts 3 hits over the steps
    // 4 to 6.
    ASSERT_EQ(Pattern().SetTrackTuplet(0, step, numHits, patternLength, Velocities(velocities)), 0);
    ASSERT_NE(Hit(step), nullptr);
  }
  // A tuplet head has TupletStart -1, and each later slot up to step + patternLength - 1 points
  // back to the head. For example, (4, 3, 2) checks step 4 as the head and step 5 as the slot.
  void ExpectTupletAt(int step, int numHits, int patternLength, std::vector<int> velocities) {
    const TDrumHit* head = Hit(step);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->NumHits, numHits);
    EXPECT_EQ(head->PatternLength, patternLength);
    EXPECT_EQ(head->TupletStart, -1);
    EXPECT_EQ(head->Velocities, Velocities(velocities));
    for (int s = step + 1; s < step + patternLength; ++s) {
      ASSERT_NE(Hit(s), nullptr) << s;
      EXPECT_EQ(Hit(s)->TupletStart, step) << s;
    }
  }

  TPatternGrid* Grid = nullptr;
};

// The tuplet at step 4 spans steps 4 to 6. The dialog is opened from step 6, shows the head's
// values and writes the change to the head. Undo and redo then move the song between the two
// states as a single step.
TEST_F(EditHit, ContinuationCellShowsTheHeadAndOkWritesThereAsOneUndoStep) {
  SetTuplet(4, 3, 3, {90, 80, 70});
  const auto before = Hits();
  const int undoCount = Window->Logic().UndoStack().count();
  // The song starts unmodified, so Modified being set afterwards can only come from the edit.
  ASSERT_FALSE(Window->Logic().Modified());

  // Step 6 is the second continuation slot of the tuplet at step 4.
  const int shown = EditAt(6, [](TRX_EditHitForm& form) {
    EXPECT_EQ(form.windowTitle(), "Hit properties");
    // RadioButton2 being checked is how the form shows a tuplet; the single-hit case below clicks
    // RadioButton1 instead.
    EXPECT_TRUE(Find<QRadioButton>(form, "RadioButton2")->isChecked());
    for (auto [name, text] :
         {std::pair{"VelEdit1", "90"}, std::pair{"VelEdit2", "80"}, std::pair{"VelEdit3", "70"},
          std::pair{"Edit7", "3"}, std::pair{"Edit3", "3"}})
      EXPECT_EQ(Find<QLineEdit>(form, name)->text(), text) << name;
    TypeOver(Find<QLineEdit>(form, "VelEdit2"), "55");
    return true;
  });
  ASSERT_EQ(shown, 1);
  ExpectTupletAt(4, 3, 3, {90, 55, 70});
  EXPECT_TRUE(Window->Logic().Modified());
  // A '*' in the window title marks unsaved changes.
  EXPECT_NE(Window->windowTitle().indexOf('*'), -1);
  ASSERT_EQ(Window->Logic().UndoStack().count(), undoCount + 1);

  const auto after = Hits();
  // Undo back to the unmodified state also clears Modified, and redo sets it again.
  Window->Logic().UndoEdit();
  EXPECT_EQ(Hits(), before);
  EXPECT_FALSE(Window->Logic().Modified());
  Window->Logic().RedoEdit();
  EXPECT_EQ(Hits(), after);
  EXPECT_TRUE(Window->Logic().Modified());
}

TEST_F(EditHit, OkStoresWhatTheDialogShows) {
  struct Case {
    const char* Name;
    std::function<void()> Place;  // puts the hit at step 2
    std::function<void(TRX_EditHitForm&)> Edit;
    int NumHits, PatternLength;  // 0: the step ends empty
    std::vector<int> Velocities;
  };
  auto click = [](const char* button) {
    return [button](TRX_EditHitForm& form) { Find<QRadioButton>(form, button)->click(); };
  };
  const Case cases[] = {
      {"single to tuplet",
       [this] { Pattern().SetTrackSingleHit(0, 2, 100); },
       click("RadioButton2"),
       2,
       1,
       {100, 0}},
      {"tuplet to single",
       [this] {
         // Three hits over two steps; switching to a single hit keeps only the first velocity, 64.
         SetTuplet(2, 3, 2, {64, 80, 70});
       },
       click("RadioButton1"),
       1,
       1,
       {64}},
      // Velocity 0 as a single hit would empty the step.
      {"silent tuplet to single",
       [this] {
         // The first velocity is 0; as a single hit it is stored as 1, so the step is not emptied.
         SetTuplet(2, 2, 1, {0, 80});
       },
       click("RadioButton1"),
       1,
       1,
       {1}},
      {"more hits over more steps",
       [this] {
         // Two hits in one step grow to four hits over three steps. The third velocity, which is
         // new, stays 0.
         SetTuplet(2, 2, 1, {90, 80});
       },
       [](TRX_EditHitForm& form) {
         Find<QSlider>(form, "Edit_TupletNumHits")->setValue(4);
         Find<QSlider>(form, "Edit_TupletPatternLength")->setValue(3);
         // Typed 300, the fourth velocity is stored as 127, as the expected list shows.
         TypeOver(Find<QLineEdit>(form, "VelEdit4"), "300");
       },
       4,
       3,
       {90, 80, 0, 127}},
      {"single velocity typed 0",
       [this] { Pattern().SetTrackSingleHit(0, 2, 100); },
       [](TRX_EditHitForm& form) { TypeOver(Find<QLineEdit>(form, "Edit1"), "0"); },
       1,
       1,
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clearing first keeps hits left by the previous case from overlapping step 2.
    Pattern().ClearAllHits();
    c.Place();
    // Every case accepts the dialog, so what differs between cases is only the edit made in the
    // form.
    const int shown = EditAt(2, [&](TRX_EditHitForm& form) {
      c.Edit(form);
      return true;
    });
    ASSERT_EQ(shown, 1);
    const TDrumHit* hit = Hit(2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->NumHits, c.NumHits);
    EXPECT_EQ(hit->PatternLength, c.PatternLength);
    EXPECT_EQ(hit->Velocities, Velocities(c.Velocities));
  }
}

// Step 5 is the continuation slot of the tuplet at step 4. In each case the dialog is shown once,
// and the hits, Modified and the undo count stay as they were.
TEST_F(EditHit, CancelEscAndOkWithoutAChangeLeaveThePatternAndModifiedAlone) {
  SetTuplet(4, 3, 2, {90, 80, 70});
  const auto before = Hits();
  const int undoCount = Window->Logic().UndoStack().count();
  struct Case {
    const char* Name;
    std::function<bool(TRX_EditHitForm&)> Script;
  };
  // Changes two fields before closing, so an unchanged pattern proves that closing drops those
  // changes.
  auto changeThen = [](std::function<bool(TRX_EditHitForm&)> close) {
    return [close](TRX_EditHitForm& form) {
      TypeOver(Find<QLineEdit>(form, "VelEdit1"), "12");
      Find<QSlider>(form, "Edit_TupletNumHits")->setValue(5);
      return close(form);
    };
  };
  const Case cases[] = {
      {"Esc", changeThen([](TRX_EditHitForm& form) {
         QTest::keyClick(&form, Qt::Key_Escape);
         // Reports whether Esc left the dialog accepted; it is expected not to, so the runner does
         // not write.
         return form.result() == QDialog::Accepted;
       })},
      {"close button", changeThen([](TRX_EditHitForm& form) {
         form.close();
         return form.result() == QDialog::Accepted;
       })},
      {"OK after changing back",
       [](TRX_EditHitForm& form) {
         TypeOver(Find<QLineEdit>(form, "VelEdit1"), "12");
         // Typing back the first velocity, 90, makes the form match the hit again, so OK must add
         // no undo step.
         TypeOver(Find<QLineEdit>(form, "VelEdit1"), "90");
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(EditAt(5, c.Script), 1);
    EXPECT_EQ(Hits(), before);
    EXPECT_FALSE(Window->Logic().Modified());
    EXPECT_EQ(Window->Logic().UndoStack().count(), undoCount);
  }
}

// The tuplet is on the last of 16 steps. A pattern length of 2 would need a step 16, which does
// not exist, so OK changes nothing. The undo count is 0 because the song is new.
TEST_F(EditHit, ATupletThatWouldRunPastTheLastStepIsRefusedWithoutMarkingTheSong) {
  SetTuplet(15, 2, 1, {90, 80});
  const auto before = Hits();
  ASSERT_EQ(EditAt(15,
                   [](TRX_EditHitForm& form) {
                     Find<QSlider>(form, "Edit_TupletPatternLength")->setValue(2);
                     return true;
                   }),
            1);
  EXPECT_EQ(Hits(), before);
  EXPECT_FALSE(Window->Logic().Modified());
  EXPECT_EQ(Window->Logic().UndoStack().count(), 0);
}

TEST_F(EditHit, DoesNothingWhereTheMenuWasNotOpenedOverAHitOfThePatternShown) {
  // A hit at step 3 gives a stale or wrong popup cell something it could wrongly act on.
  Pattern().SetTrackSingleHit(0, 3, 100);
  auto answerOk = [](TRX_EditHitForm& form) {
    TypeOver(Find<QLineEdit>(form, "Edit1"), "50");
    return true;
  };
  struct Case {
    const char* Name;
    std::function<void()> Open;  // opens the menu and leaves the window as it is then
    std::function<void()> Restore;
  };
  const Case cases[] = {
      {"empty step",
       [this] {
         // Cell {2, 1} is step 1 of track 0, which is empty.
         RightClick({2, 1});
       },
       nullptr},
      {"outside all cells",
       [this] {
         // Five pixels into the row after the last track, below all cells; the cell {-1, -1}
         // stands for no cell.
         const int below = TGridGeometry::RowTop(Pattern().TrackCount + 1) + 5;
         QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, QPoint(120, below));
         Window->PopupMenu("PatternToEditPopupMenu")->hide();
         EXPECT_EQ(Window->GridMouseEditing().PopupCell(), (TGridCell{-1, -1}));
       },
       nullptr},
      {"another pattern shown since",
       [this] {
         // The menu opens over step 3 of pattern 0. A new pattern with a hit at the same step is
         // then shown, so a cell kept without its pattern would find a hit.
         RightClick({4, 1});
         ASSERT_EQ(Window->Logic().AppendPattern(), 1);
         Window->SelectPattern(1);
         Pattern().SetTrackSingleHit(0, 3, 100);
       },
       [this] { Window->SelectPattern(0); }},
      {"a track inserted since",
       [this] {
         RightClick({4, 1});
         // The inserted track takes row 1 with a hit at step 3, so the cell captured before now
         // lies over another track's hit.
         Pattern().AddTrack(0);
         Pattern().SetTrackSingleHit(0, 3, 90);
       },
       [this] { Pattern().DeleteTrack(0); }},
      {"placeholder row of a pattern without tracks",
       [this] {
         // The pattern loses its only track and is selected again before the right click on the
         // row drawn in its place.
         Pattern().DeleteTrack(0);
         Window->SelectPattern(Window->CurrentPattern());
         RightClick({4, 1});
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Open();
    // Taken after Open, so the case's own changes to the pattern are not counted as the action's.
    const auto before = Hits();
    EXPECT_EQ(Choose(answerOk), 0);
    EXPECT_EQ(Hits(), before);
    EXPECT_FALSE(Window->Logic().Modified());
    // Restore undoes what the case changed in the window, so the next case starts the way the
    // first one did.
    if (c.Restore) c.Restore();
  }
}

// Playback runs looped and the test waits up to 5 s until it holds the lock. Edit hit must stay
// enabled, and each of the five edits lands at once and can be undone on its own.
TEST_F(EditHit, WritesBackWhileThePatternPlays) {
  SetTuplet(4, 3, 2, {90, 80, 70});
  TMainFormLogic& logic = Window->Logic();
  logic.TogglePlayLooped();
  logic.PlayPattern(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return logic.PlaybackLocked(); }, 5000));
  ASSERT_TRUE(ActionOf("EditHit").isEnabled());

  // Each edit replaces the tuplet the step clock may be reading or sounding right then.
  for (const char* velocity : {"11", "22", "33", "44", "55"}) {
    ASSERT_EQ(EditAt(5,
                     [&](TRX_EditHitForm& form) {
                       TypeOver(Find<QLineEdit>(form, "VelEdit2"), velocity);
                       return true;
                     }),
              1);
    ExpectTupletAt(4, 3, 2, {90, std::stoi(velocity), 70});
    // 20 ms lets playback advance between edits.
    QTest::qWait(20);
  }
  EXPECT_TRUE(logic.Modified());
  logic.Stop();
  // Undo runs once playback has let go. One undo takes back only the last edit, 55, and leaves 44.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic.PlaybackLocked(); }, 5000));
  logic.UndoEdit();
  ExpectTupletAt(4, 3, 2, {90, 44, 70});
}

}  // namespace
