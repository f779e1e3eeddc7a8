// The commands on the pattern grid's selection, the hit clipboard, the random pattern and the
// pop-up's track commands, run through the window's actions.
#include <gtest/gtest.h>

#include <QMenu>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "app/grid/GridMouseEditing.h"
#include "app/grid/HitClipboard.h"
#include "app/grid/PatternGrid.h"
#include "app/grid/SelectionCommands.h"
#include "app/grid/TrackCommand.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/panels/PatternPanel.h"
#include "model/Song.h"

namespace {

// Everything an edit of a pattern may change: its hits and which instrument each track plays.
struct TPatternState {
  // A snapshot of every slot's hit, taken by TPatternHitsCommand::Take, so two states compare
  // equal only when the hits are the same.
  TPatternHitsCommand::TSnapshot Hits;
  // The instrument pointers of the tracks in order, compared by address: an inserted, deleted or
  // swapped track changes this list even when the hits do not.
  std::vector<const void*> Instruments;
  bool operator==(const TPatternState&) const = default;
};

// Each test starts on the demo song, with pattern 0 shown in the grid. Commands are reached only
// through the window's actions, as a user would run them.
class SelectionCommandsTest : public MainFormFixture {
 protected:
  // The patterns are reshaped straight on the model, outside the undo stack. So every test begins
  // with an empty undo history and an unmodified title.
  void SetUp() override {
    MainFormFixture::SetUp();
    Open(RUXBEAT_DEMO_SONG);
    ASSERT_GE(Window->Song().PatternCount(), 2);
    // Two patterns of 16 steps, at least three tracks with instruments, no hits.
    for (int p = 0; p < 2; ++p) {
      TDrumPattern& pattern = *Window->Song().Patterns[p];
      // 4 beats of 4 steps give 16 steps, so grid columns 1..16 are steps 0..15 and rows 1..n are
      // tracks 0..n-1; column c is step c-1 throughout.
      pattern.SetBeats(4);
      pattern.SetStepsPerBeat(4);
      pattern.ClearAllHits();
      ASSERT_GE(pattern.TrackCount, 3);
      for (int t = 0; t < 3; ++t) ASSERT_NE(pattern.Tracks[t]->Instrument, nullptr);
    }
    Window->SelectPattern(0);
    Grid = Window->PatternPanel().PatternGrid();
    THitTemplate& hitTemplate = Window->HitTemplate();
    // With randomizing off and a velocity of 100, every filled hit has velocity 100, which the
    // fill tests expect.
    hitTemplate.Randomize = false;
    hitTemplate.HitVelocity = 100;
    // Guards the tests that check ShowsModified: the direct edits above must not count as a change
    // of the song.
    ASSERT_FALSE(Window->Logic().Modified());
  }

  TDrumPattern& Pattern(int index = 0) { return *Window->Song().Patterns[index]; }
  const TDrumHit* Hit(int track, int step, int pattern = 0) {
    // The pattern owns the hit, and the raw pointer is only read; nullptr marks an empty slot.
    return Pattern(pattern).Tracks[track]->Hits[step].get();
  }
  // The velocity of a single hit, 0 for an empty slot, -1 for a tuplet slot.
  int Single(int track, int step, int pattern = 0) {
    const TDrumHit* hit = Hit(track, step, pattern);
    // Both a tuplet's head (IsTuplet) and a slot it covers (TupletStart set) give -1. This keeps a
    // covered slot apart from an empty one (0) and a single hit.
    return !hit ? 0 : hit->IsTuplet() || hit->TupletStart != -1 ? -1 : hit->Velocities[0];
  }
  // Slots from..to of a track of pattern 0: "." empty, "-" inside a tuplet, a single hit's
  // velocity, "NxL:v,v" a tuplet head.
  std::string Slots(int track, int from, int to) {
    // For example, a single 90 at step 0 followed by a 2-hit tuplet over 2 steps with velocities
    // 60,61 gives "90 2x2:60,61 -" for slots 0..2.
    std::string text;
    for (int step = from; step <= to; ++step) {
      const TDrumHit* hit = Hit(track, step);
      text += step == from ? "" : " ";
      if (!hit) {
        text += ".";
      } else if (hit->TupletStart != -1) {
        text += "-";
      } else if (!hit->IsTuplet()) {
        text += std::to_string(hit->Velocities[0]);
      } else {
        text += std::to_string(hit->NumHits) + "x" + std::to_string(hit->PatternLength) + ":";
        for (int k = 0; k < hit->NumHits; ++k)
          text += (k ? "," : "") + std::to_string(hit->Velocities[k]);
      }
    }
    return text;
  }
  TPatternState State(int index = 0) {
    // The instruments are filled in below, one per track, in track order.
    TPatternState state{TPatternHitsCommand::Take(Pattern(index)), {}};
    for (int t = 0; t < Pattern(index).TrackCount; ++t)
      state.Instruments.push_back(Pattern(index).Tracks[t]->Instrument);
    return state;
  }
  // Selects grid columns left..right and rows top..bottom, then runs the command.
  void Run(const char* command, TGridRect selection = {}) {
    // An empty rectangle keeps whatever selection the grid has. Commands such as RandomizePattern
    // or AddTrack run this way.
    if (!selection.IsEmpty()) {
      Grid->SetSelection(selection);
      // Fails if the grid clipped or rejected the rectangle, so a command never runs on a
      // selection other than the one the case names.
      ASSERT_EQ(Grid->Selection(), selection);
    }
    QAction& action = ActionOf(command);
    // A disabled action would make trigger() do nothing silently, so this is asserted, naming the
    // command.
    ASSERT_TRUE(action.isEnabled()) << command;
    action.trigger();
  }
  // A right click on `cell` of the grid, as it opens the pop-up menu (closed again).
  void OpenPopup(TGridCell cell) {
    // The cell of the right click is what the track commands act on later. {-1, -1} lies outside
    // the cells.
    Window->GridMouseEditing().MouseDown(cell, Qt::RightButton, {});
    Window->GridMouseEditing().MouseUp(cell, Qt::RightButton, {});
    // The menu is hidden so the test can go on. The clicked cell stays as the target of the
    // popup's commands.
    Window->PopupMenu("PatternToEditPopupMenu")->hide();
  }
  const THitClipboard& Clipboard() { return Window->SelectionCommands().HitClipboard(); }
  // A modified song's title ends in " *]", as in "[groove.rx *]".
  bool ShowsModified() { return Window->windowTitle().endsWith(" *]"); }

  TPatternGrid* Grid = nullptr;
};

TEST_F(SelectionCommandsTest, FillWithSingleHitsSkipsTracksWithoutInstrument) {
  // The tuplet covers steps 2..5, beyond the selected steps 0..3. The fill removes it whole, so
  // steps 4 and 5 end up empty.
  Pattern().SetTrackTuplet(0, 2, 3, 4, {1, 2, 3});  // reaches beyond the selection: goes whole
  Pattern().Tracks[1]->Instrument = nullptr;
  Pattern().SetTrackSingleHit(1, 0, 50);
  // Columns 1..4 and rows 1..3 are steps 0..3 of tracks 0..2.
  Run("FillSelectionSingleHits", {1, 1, 4, 3});
  for (int step = 0; step < 4; ++step) {
    EXPECT_EQ(Single(0, step), 100) << step;
    // Track 1 has no instrument, so the fill leaves it alone: its 50 at step 0 stays, and nothing
    // is added.
    EXPECT_EQ(Single(1, step), step == 0 ? 50 : 0) << step;
    EXPECT_EQ(Single(2, step), 100) << step;
  }
  EXPECT_EQ(Single(0, 4), 0);
  EXPECT_EQ(Single(0, 5), 0);
  // All three tracks are filled as one undo step.
  EXPECT_EQ(Window->Logic().UndoStack().count(), 1);
}

TEST_F(SelectionCommandsTest, FillWithTupletsStepsByPatternLengthAndSkipsTupletsThatDoNotFit) {
  struct Case {
    int Left, Right, Length;
    std::vector<int> Heads;  // steps of track 0, in order
  };
  const std::vector<Case> cases{
      {1, 8, 3, {0, 3, 6}},          // the last covers step 8, beyond the selection
      {1, 16, 3, {0, 3, 6, 9, 12}},  // one at step 15 would run past the end
      {1, 4, 1, {0, 1, 2, 3}},       // one in every cell
      {13, 16, 4, {12}},
  };
  THitTemplate& hitTemplate = Window->HitTemplate();
  hitTemplate.TupletNumHits = 2;
  for (const Case& c : cases) {
    // Labels the case by left column and length, e.g. 1304 for the last one.
    SCOPED_TRACE(c.Left * 100 + c.Length);
    Pattern().ClearAllHits();
    // Column c.Right is step c.Right, the first step after the selection. The 70s show what a
    // tuplet covering them removes.
    Pattern().SetTrackSingleHit(0, c.Right, 70);      // the cell after the selection
    Pattern().SetTrackSingleHit(0, c.Right - 1, 70);  // the last selected cell
    hitTemplate.TupletPatternLength = c.Length;
    // In case {1, 8, 3}, steps 0..7 get heads at 0, 3 and 6. The last covers steps 6..8, so the 70
    // at step 8 becomes -1.
    Run("FillSelectionTuplets", {c.Left, 1, c.Right, 1});
    std::vector<int> heads;
    for (int step = 0; step < 16; ++step) {
      const TDrumHit* hit = Hit(0, step);
      if (hit && hit->IsTuplet()) {
        heads.push_back(step);
        EXPECT_EQ(hit->PatternLength, c.Length);
        // With TupletNumHits at 2, Velocities[1] is the second hit, at the template's 100.
        EXPECT_EQ(hit->Velocities[1], 100);
      }
    }
    EXPECT_EQ(heads, c.Heads);
    // Beyond the selection only what the last tuplet covers is gone.
    const int lastEnd = c.Heads.back() + c.Length - 1;
    // When Right is 16 there is no step after the selection to check. Case {1, 16, 3} ends at head
    // 12 (steps 12..14), so step 15's 70 is cleared and nothing covers it.
    if (c.Right < 16) {
      EXPECT_EQ(Single(0, c.Right), lastEnd >= c.Right ? -1 : 70);
    }
    EXPECT_EQ(Single(0, c.Right - 1), lastEnd >= c.Right - 1 ? -1 : 0);
  }
}

TEST_F(SelectionCommandsTest, CopyTakesTupletsByTheirHeads) {
  Pattern().SetTrackTuplet(0, 2, 3, 3, {90, 80, 70});  // steps 2..4, columns 3..5
  struct Case {
    TGridRect Copied;
    bool TupletPasted;
  };
  // In the first case, columns 4..6 miss the head at column 3, so no part of the tuplet is copied.
  // In the second, columns 1..3 include it, so the whole tuplet is copied.
  for (const Case c : {Case{{4, 1, 6, 1}, false}, Case{{1, 1, 3, 1}, true}}) {
    SCOPED_TRACE(c.Copied.Left);
    Run("CopySelection", c.Copied);
    Run("PasteSelection", {9, 1, 9, 1});
    // The head sits Left columns into the copied area. With Left 1 it is 2 columns in, so a paste
    // at column 9 puts it at column 11, step 10.
    const int pastedHead = 8 + (3 - c.Copied.Left);
    const TDrumHit* hit = Hit(0, pastedHead);
    if (c.TupletPasted) {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->NumHits, 3);
      EXPECT_EQ(hit->PatternLength, 3);
      EXPECT_EQ(hit->Velocities, (TVelocities{90, 80, 70}));
    } else {
      for (int step = 8; step < 12; ++step) EXPECT_EQ(Hit(0, step), nullptr) << step;
    }
    // Copying leaves the source alone.
    ASSERT_NE(Hit(0, 2), nullptr);
    EXPECT_EQ(Hit(0, 2)->NumHits, 3);
  }
}

TEST_F(SelectionCommandsTest, CutPastedIntoAnotherPatternMovesTheHitsAsOneUndoStep) {
  Pattern().SetTrackSingleHit(0, 0, 90);
  Pattern().SetTrackTuplet(1, 1, 2, 2, {60, 61});
  const TPatternState source = State(0);
  const TPatternState target = State(1);
  // Steps 0..3 of tracks 0 and 1, holding the 90 and the tuplet at steps 1..2.
  Run("CutSelection", {1, 1, 4, 2});
  EXPECT_TRUE(Clipboard().CutPending());
  EXPECT_EQ(State(0), source) << "a cut removes nothing yet";

  Window->SelectPattern(1);
  // Pasted at step 4 of track 1 in pattern 1: the 90 moves from track 0 to track 1 at step 4, and
  // the tuplet head from track 1 step 1 to track 2 step 5.
  Run("PasteSelection", {5, 2, 5, 2});
  EXPECT_EQ(Single(1, 4, 1), 90);
  ASSERT_NE(Hit(2, 5, 1), nullptr);
  EXPECT_EQ(Hit(2, 5, 1)->Velocities[1], 61);
  EXPECT_EQ(Single(0, 0, 0), 0);
  EXPECT_EQ(Hit(1, 1, 0), nullptr);
  EXPECT_FALSE(Clipboard().CutPending());
  EXPECT_TRUE(ShowsModified());

  const TPatternState sourceAfter = State(0);
  const TPatternState targetAfter = State(1);
  // The paste into pattern 1 and the clearing of pattern 0 form one step, so one undo restores
  // both patterns and the unmodified title.
  EXPECT_EQ(Window->Logic().UndoStack().count(), 1);
  Window->Logic().UndoEdit();
  EXPECT_EQ(State(0), source);
  EXPECT_EQ(State(1), target);
  EXPECT_FALSE(ShowsModified());
  Window->Logic().RedoEdit();
  EXPECT_EQ(State(0), sourceAfter);
  EXPECT_EQ(State(1), targetAfter);

  // A second paste is a copy: the source keeps what it has now.
  Pattern(0).SetTrackSingleHit(0, 0, 33);
  Run("PasteSelection", {9, 1, 9, 1});
  EXPECT_EQ(Single(0, 8, 1), 90);
  EXPECT_EQ(Single(0, 0, 0), 33);
}

TEST_F(SelectionCommandsTest, CutPastedOverItsOwnRangeKeepsWhatWasPasted) {
  // Velocities 10, 20, 30, 40 at steps 2..5.
  for (int step = 2; step < 6; ++step) Pattern().SetTrackSingleHit(0, step, 10 * (step - 1));
  // Its head lies left of the cut: neither copied nor cleared.
  Pattern().SetTrackTuplet(1, 0, 2, 3, {50, 51});
  // Steps 2..5 of tracks 0..1. The paste at column 5 moves them to steps 4..7, overlapping steps
  // 4..5. Clearing the source must not wipe what lands there.
  Run("CutSelection", {3, 1, 6, 2});
  Run("PasteSelection", {5, 1, 5, 1});
  const std::vector<int> expected{0, 0, 0, 0, 10, 20, 30, 40, 0};
  for (int step = 0; step < static_cast<int>(expected.size()); ++step)
    EXPECT_EQ(Single(0, step), expected[step]) << step;
  ASSERT_NE(Hit(1, 0), nullptr);
  EXPECT_EQ(Hit(1, 0)->NumHits, 2);
  // The tuplet over steps 0..2 keeps its covered slot 2 inside the cut.
  EXPECT_EQ(Hit(1, 2)->TupletStart, 0);
}

TEST_F(SelectionCommandsTest, AnyChangeToTheCutSourceCancelsTheCut) {
  struct Case {
    std::string Name;
    std::function<void()> Change;
    bool Cancels;
  };
  TGridMouseEditing& mouse = Window->GridMouseEditing();
  // In this order: the last two change the song's patterns.
  const std::vector<Case> cases{
      {"an edit of another pattern",
       [&] {
         Window->SelectPattern(1);
         // Called on the mouse-editing object directly, without a mouse event.
         mouse.ToggleHit(15, 2, false, false);
         Window->SelectPattern(0);
       },
       false},
      {"a hit placed in the source", [&] { mouse.ToggleHit(15, 2, false, false); }, true},
      {"a random pattern", [&] { Run("RandomizePattern"); }, true},
      {"a track added",
       [&] {
         // Outside the cells, so AddTrack appends a track.
         OpenPopup({-1, -1});
         Run("AddTrack");
       },
       true},
      {"an edit undone",
       [&] {
         mouse.ToggleHit(15, 2, false, false);
         Window->Logic().UndoEdit();
       },
       true},
      {"the source pattern deleted",
       [&] {
         // Straight on the song. The new pattern 0 gets a hit at the cut's place, and the
         // cancelled cut must leave that hit there.
         Window->Song().DeletePattern(0);
         Pattern().SetTrackSingleHit(0, 0, 20);
       },
       true},
      {"a new song",
       [&] {
         Prompt.Answer = TPromptAnswer::No;
         ASSERT_TRUE(Window->Logic().NewSong());
         Pattern().SetTrackSingleHit(0, 0, 20);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->SelectPattern(0);
    // After the deletion case the song may hold fewer than two patterns, so only those that exist
    // are cleared.
    for (int p = 0; p < std::min(2, Window->Song().PatternCount()); ++p) Pattern(p).ClearAllHits();
    Pattern().SetTrackSingleHit(0, 0, 90);
    // Marks steps 0..1 of track 0 as cut, with the 90 at step 0.
    Run("CutSelection", {1, 1, 2, 1});
    c.Change();
    // The paste leaves the cut's place as the change left it, or moves the cut hits.
    Window->SelectPattern(0);
    // Read after the change, so a cancelled cut is expected to leave exactly this.
    const std::string cutPlace = Slots(0, 0, 1);
    Run("PasteSelection", {9, 1, 9, 1});
    // The clipboard's content is pasted either way; only the clearing of the source depends on the
    // cut surviving.
    EXPECT_EQ(Single(0, 8), 90);
    EXPECT_EQ(Slots(0, 0, 1), c.Cancels ? cutPlace : ". .");
    EXPECT_FALSE(Clipboard().CutPending());
  }
}

TEST_F(SelectionCommandsTest, VelocityStepsStopAtTheEndsOfTheRange) {
  struct Case {
    std::string Name;
    TVelocities Velocities;
    int NumHits, PatternLength;
    bool Decrease;
    TGridRect Selected;
    TVelocities Expected;
  };
  // Singles stop at 1 and 127, while tuplet velocities may reach 0. Each step moves the velocity
  // by 1.
  const std::vector<Case> cases{
      {"single 1 down", {1}, 1, 1, true, {5, 1, 5, 1}, {1}},
      {"single 2 down", {2}, 1, 1, true, {5, 1, 5, 1}, {1}},
      {"single 127 up", {127}, 1, 1, false, {5, 1, 5, 1}, {127}},
      {"single 50 up", {50}, 1, 1, false, {5, 1, 5, 1}, {51}},
      {"tuplet 1,0 down", {1, 0}, 2, 1, true, {5, 1, 5, 1}, {0, 0}},
      {"tuplet 127,126 up", {127, 126}, 2, 1, false, {5, 1, 5, 1}, {127, 127}},
      // Once for every selected cell it covers.
      {"tuplet over 2 steps up", {10, 20}, 2, 2, false, {5, 1, 6, 1}, {12, 22}},
      {"tuplet selected at its end", {10, 20, 30}, 3, 2, true, {6, 1, 7, 1}, {9, 19, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pattern().ClearAllHits();
    // Every hit is placed at step 4, column 5.
    if (c.NumHits == 1)
      Pattern().SetTrackSingleHit(0, 4, c.Velocities[0]);
    else
      Pattern().SetTrackTuplet(0, 4, c.NumHits, c.PatternLength, c.Velocities);
    Run(c.Decrease ? "DecreaseVelocity" : "IncreaseVelocity", c.Selected);
    ASSERT_NE(Hit(0, 4), nullptr);
    EXPECT_EQ(Hit(0, 4)->Velocities, c.Expected);
  }
}

TEST_F(SelectionCommandsTest, EveryEditIsOneUndoStepRestoringThePatternExactly) {
  struct Case {
    std::string Name;
    std::function<void()> Run;
  };
  const std::vector<Case> cases{
      {"delete",
       [&] {
         Run("DeleteSelection", {1, 1, 16, 3});
       }},
      {"fill singles",
       [&] {
         Run("FillSelectionSingleHits", {2, 1, 6, 3});
       }},
      {"fill tuplets",
       [&] {
         Run("FillSelectionTuplets", {2, 1, 16, 2});
       }},
      {"paste",
       [&] {
         Run("CopySelection", {1, 1, 4, 2});
         Run("PasteSelection", {11, 2, 11, 2});
       }},
      {"increase velocity",
       [&] {
         Run("IncreaseVelocity", {1, 1, 16, 3});
       }},
      {"decrease velocity",
       [&] {
         Run("DecreaseVelocity", {1, 1, 16, 3});
       }},
      {"random pattern", [&] { Run("RandomizePattern"); }},
      {"add track",
       [&] {
         OpenPopup({3, 2});
         Run("AddTrack");
       }},
      {"delete track",
       [&] {
         OpenPopup({3, 2});
         Run("DeleteTrack");
       }},
  };
  Pattern().SetTrackSingleHit(0, 0, 64);
  Pattern().SetTrackTuplet(1, 2, 3, 2, {1, 127, 64});
  Pattern().SetTrackSingleHit(2, 9, 127);
  Pattern().SetTrackTuplet(2, 12, 4, 3, {5, 6, 7, 8});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->SelectPattern(0);
    const TPatternState before = State();
    // The index, not count(): a case's final undo leaves its command above the index until the
    // next push drops it.
    const int steps = Window->Logic().UndoStack().index();
    // Holds only because the previous case's final undo returned to the unmodified base.
    ASSERT_FALSE(ShowsModified());
    c.Run();
    const TPatternState after = State();
    EXPECT_NE(after, before);
    EXPECT_EQ(Window->Logic().UndoStack().index(), steps + 1);
    EXPECT_TRUE(ShowsModified());
    Window->Logic().UndoEdit();
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(ShowsModified());
    Window->Logic().RedoEdit();
    EXPECT_EQ(State(), after);
    EXPECT_TRUE(ShowsModified());
    // Undone again so every case starts from the same pattern and title.
    Window->Logic().UndoEdit();
  }
}

TEST_F(SelectionCommandsTest, TrackCommandsActOnThePopupRowAndDeletionUndoesWhole) {
  // A tuplet on track 1 whose track's place is followed through the insertion.
  Pattern().SetTrackTuplet(1, 3, 2, 2, {40, 41});
  const void* secondInstrument = Pattern().Tracks[1]->Instrument;
  const int tracks = Pattern().TrackCount;

  // Row 2 is track 1.
  OpenPopup({5, 2});
  Run("AddTrack");
  ASSERT_EQ(Pattern().TrackCount, tracks + 1);
  // The new track takes index 1 without an instrument, and the old track 1 moves to index 2.
  EXPECT_EQ(Pattern().Tracks[1]->Instrument, nullptr) << "inserted before the clicked row";
  EXPECT_EQ(Pattern().Tracks[2]->Instrument, secondInstrument);
  Window->Logic().UndoEdit();

  OpenPopup({-1, -1});
  Run("AddTrack");
  ASSERT_EQ(Pattern().TrackCount, tracks + 1);
  EXPECT_EQ(Pattern().Tracks[tracks]->Instrument, nullptr) << "outside the cells: appended";
  Window->Logic().UndoEdit();

  OpenPopup({5, 2});
  Run("DeleteTrack");
  ASSERT_EQ(Pattern().TrackCount, tracks - 1);
  // Track 1 is gone, and index 1 now holds the next track, with another instrument.
  EXPECT_NE(Pattern().Tracks[1]->Instrument, secondInstrument);
}

TEST_F(SelectionCommandsTest, NoCommandReadsATrackThatIsNotThere) {
  const char* commands[] = {"DeleteSelection",      "CutSelection",     "CopySelection",
                            "PasteSelection",       "SelectAll",        "FillSelectionSingleHits",
                            "FillSelectionTuplets", "IncreaseVelocity", "DecreaseVelocity",
                            "DeleteTrack",          "DeleteHit",        "RandomizePattern"};
  // A pop-up opened over track 3, whose track then goes (the menu stayed open).
  Pattern().SetTrackSingleHit(2, 4, 90);
  // A hit on track 1, a neighbouring row, shows in State() if a command acts on another row than
  // the one that went.
  Pattern().SetTrackSingleHit(1, 4, 91);
  // Row 3 is track 2, which the next line deletes behind the popup's back.
  OpenPopup({5, 3});
  Pattern().DeleteTrack(2);
  for (const char* command : {"DeleteHit", "DeleteTrack", "AddTrack"}) {
    const TPatternState before = State();
    // Run asserts each action is still enabled. So the commands stay on offer and must just change
    // nothing.
    Run(command);
    EXPECT_EQ(State(), before) << command;
  }

  // A pattern without tracks shows one placeholder row.
  Pattern().DeleteAllTracks();
  // Selected again so the grid's rows follow the emptied pattern.
  Window->SelectPattern(0);
  // Row 0 is no track row, since selections begin at row 1. Two rows means row 0 plus the
  // placeholder.
  ASSERT_EQ(Grid->Geometry().RowCount(), 2);
  OpenPopup({3, 1});
  for (const char* command : commands) {
    // Every command runs on the placeholder row with columns 1..4 selected.
    Run(command, {1, 1, 4, 1});
    EXPECT_EQ(Pattern().TrackCount, 0) << command;
  }
  // Copy and cut of the placeholder take nothing, and no command leaves an undo step or marks the
  // song modified.
  EXPECT_FALSE(Clipboard().HasContent());
  EXPECT_EQ(Window->Logic().UndoStack().count(), 0);
  EXPECT_FALSE(ShowsModified());
  // Adding a track there is fine: it becomes the first.
  Run("AddTrack");
  EXPECT_EQ(Pattern().TrackCount, 1);
}

TEST_F(SelectionCommandsTest, ACutCarriesIntoANewSongWithoutClearingAnythingThere) {
  Pattern().SetTrackSingleHit(0, 0, 90);
  Pattern().SetTrackSingleHit(0, 1, 91);
  Run("CutSelection", {1, 1, 2, 1});
  // The cut outlives the song change and is still pending in the new song.
  ASSERT_TRUE(Window->Logic().NewSong());
  ASSERT_GE(Pattern().TrackCount, 1);
  // Hits at the cut's old place in the new song's first pattern.
  Pattern().SetTrackSingleHit(0, 0, 20);
  Pattern().SetTrackSingleHit(0, 1, 21);
  // Column 5 is step 4, so the cut 90 and 91 land at steps 4 and 5.
  Run("PasteSelection", {5, 1, 5, 1});
  EXPECT_EQ(Single(0, 4), 90);
  EXPECT_EQ(Single(0, 5), 91);
  EXPECT_EQ(Single(0, 0), 20);
  EXPECT_EQ(Single(0, 1), 21);
}

TEST_F(SelectionCommandsTest, SelectAllCoversEveryHitCell) {
  // A prior single-cell selection, which SelectAll must replace rather than grow.
  Grid->SetSelection({2, 2, 2, 2});
  Run("SelectAll");
  // Columns 1..16 hold the 16 steps and rows 1..TrackCount the tracks.
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 16, Pattern().TrackCount}));
}

}  // namespace
