// The undo stack: hit edits pushed through it undo and redo to exactly the song they left, the
// caption's mark follows the saved (clean) state, and new or opened songs start a new history.
#include <gtest/gtest.h>

#include "LogicFixture.h"
#include "app/logic/PatternHitsCommand.h"
#include "model/Song.h"

using namespace logic_test;
using A = TPromptAnswer;

namespace {

using UndoTest = TLogicTest;

// Pushes `edit` on pattern 0 as one command.
void Edit(TMainFormLogic& logic, TPatternHitsCommand::TEdit edit) {
  // Always targets pattern 0 under the label "Edit hits"; the edit runs as the command's action.
  logic.Push(new TPatternHitsCommand(logic, 0, "Edit hits", std::move(edit)));
}

TEST_F(UndoTest, UndoAndRedoRestoreTheSongExactly) {
  TDrumPattern& pattern = *Song().Patterns[0];
  pattern.AddTrack(1);
  // Keeps the added track out of the history, so the stack holds exactly one step per edit.
  Logic->SongChangedOutsideUndo();
  const std::vector<std::function<void(TDrumPattern&)>> edits = {
      [](TDrumPattern& p) { p.SetTrackSingleHit(0, 0, 100); },
      [](TDrumPattern& p) {
        p.SetTrackTuplet(0, 2, 3, 2, {90, 80, 70});
      },
      // Over the tuplet's continuation: the whole tuplet goes.
      [](TDrumPattern& p) { p.SetTrackSingleHit(0, 3, 55); },
      [](TDrumPattern& p) {
        p.SetTrackTuplet(1, 8, 9, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        p.SetTrackSingleHit(0, 15, 127);
      },
      // A velocity changed in place, as the hit dialog does.
      [](TDrumPattern& p) {
        auto lock = p.Tracks[1]->LockHits();
        p.Tracks[1]->Hits[8]->Velocities[4] = 64;
      },
      [](TDrumPattern& p) { p.ClearAllHits(); },
  };
  // files[i] and hits[i] hold the state after i edits, with index 0 the state before any. Undo is
  // checked against both the saved bytes and the hit snapshot.
  std::vector<std::vector<std::uint8_t>> files{SongBytes()};
  std::vector<TPatternHitsCommand::TSnapshot> hits;
  hits.push_back(TPatternHitsCommand::Take(pattern));
  for (const auto& edit : edits) {
    Edit(*Logic, edit);
    files.push_back(SongBytes());
    hits.push_back(TPatternHitsCommand::Take(pattern));
    // Every edit must change the bytes; an edit that changes nothing is not kept, and the count
    // check below would fail.
    ASSERT_NE(files.back(), files[files.size() - 2]);
  }
  ASSERT_EQ(Logic->UndoStack().count(), static_cast<int>(edits.size()));

  // A second round shows that redoing leaves a stack that undoes exactly again.
  for (int round = 0; round < 2; ++round) {
    // After undoing the edit at index i the song must equal files[i]. For example, the first undo
    // takes six edits back to files[5].
    for (int i = static_cast<int>(edits.size()) - 1; i >= 0; --i) {
      Logic->UndoEdit();
      EXPECT_EQ(SongBytes(), files[i]) << "undo to " << i;
      EXPECT_TRUE(TPatternHitsCommand::Take(pattern) == hits[i]) << "undo to " << i;
    }
    EXPECT_FALSE(View.IsEnabled(TCommandId::Undo));
    EXPECT_TRUE(View.IsEnabled(TCommandId::Redo));
    for (std::size_t i = 1; i < files.size(); ++i) {
      Logic->RedoEdit();
      EXPECT_EQ(SongBytes(), files[i]) << "redo to " << i;
      EXPECT_TRUE(TPatternHitsCommand::Take(pattern) == hits[i]) << "redo to " << i;
    }
    EXPECT_TRUE(View.IsEnabled(TCommandId::Undo));
    EXPECT_FALSE(View.IsEnabled(TCommandId::Redo));
  }
}

TEST_F(UndoTest, TheCaptionMarkFollowsTheSavedState) {
  struct TStep {
    const char* Action;
    std::string Caption;
    bool SaveEnabled;
  };
  const TStep steps[] = {
      {"edit", "Ruxbeat - [New Song *]", true},
      {"save", "Ruxbeat - [beat.rx]", false},
      {"edit", "Ruxbeat - [beat.rx *]", true},
      {"undo", "Ruxbeat - [beat.rx]", false},
      {"undo", "Ruxbeat - [beat.rx *]", true},
      {"redo", "Ruxbeat - [beat.rx]", false},
      {"redo", "Ruxbeat - [beat.rx *]", true},
      {"undo", "Ruxbeat - [beat.rx]", false},
      // A new edit after undoing drops the redo step; the saved state is still reachable.
      {"edit", "Ruxbeat - [beat.rx *]", true},
      {"undo", "Ruxbeat - [beat.rx]", false},
      {"save", "Ruxbeat - [beat.rx]", false},
      {"undo", "Ruxbeat - [beat.rx *]", true},
      {"save", "Ruxbeat - [beat.rx]", false},
      {"redo", "Ruxbeat - [beat.rx *]", true},
  };
  int step = 0;
  // Queued once as the save dialog's answer for the first save; later saves keep the name without
  // asking.
  Files.Answers.push_back(Path("beat.rx"));
  for (const TStep& s : steps) {
    const std::string action = s.Action;
    if (action == "edit") {
      // Each edit toggles a different step, so it changes the song.
      ToggleHit(step++ % 16);
    } else if (action == "save") {
      EXPECT_TRUE(Logic->SaveSong());
    } else if (action == "undo") {
      Logic->UndoEdit();
    } else {
      Logic->RedoEdit();
    }
    EXPECT_EQ(View.Caption, s.Caption) << "after " << action << " (step " << step << ")";
    // Modified must agree with the caption's mark. After "undo, save, undo", the next save moves
    // the clean point one step back, so the last redo shows " *" again.
    EXPECT_EQ(Logic->Modified(), s.Caption.find(" *]") != std::string::npos) << action;
    EXPECT_EQ(View.IsEnabled(TCommandId::SaveSong), s.SaveEnabled) << action;
  }
  EXPECT_TRUE(Asked().empty());
}

// Each of the four pushes either changes nothing or is refused, so the stack stays empty and the
// song unmarked.
TEST_F(UndoTest, AnEditThatChangesNothingIsNotKept) {
  Edit(*Logic, [](TDrumPattern&) {});
  // Removing where nothing is: the model refuses, the song is as it was.
  Edit(*Logic, [](TDrumPattern& p) { p.Tracks[0]->ClearStep(4); });
  Edit(*Logic, [](TDrumPattern& p) { p.SetTrackSingleHit(5, 0, 100); });  // no such track
  // Pattern 7 does not exist.
  Logic->Push(new TPatternHitsCommand(*Logic, 7, "No such pattern",
                                      [](TDrumPattern& p) { p.SetTrackSingleHit(0, 0, 1); }));
  EXPECT_EQ(Logic->UndoStack().count(), 0);
  EXPECT_FALSE(Logic->Modified());
  EXPECT_EQ(View.Caption, "Ruxbeat - [New Song]");
  EXPECT_FALSE(View.IsEnabled(TCommandId::Undo));
}

TEST_F(UndoTest, UndoRefreshesTheGridAndNewOrOpenedSongsStartANewHistory) {
  struct TCase {
    const char* Name;
    std::function<bool()> Replace;
  };
  const TCase cases[] = {
      {"new song",
       [this] {
         // The song carries an unsaved edit, so an answer is queued for the prompt that raises.
         Prompt.Push(A::No);
         return Logic->NewSong();
       }},
      {"open song",
       [this] {
         WriteSongFile(Path("other.rx"), "Other", "Other");
         Files.Answers.push_back(Path("other.rx"));
         Prompt.Push(A::No);
         return Logic->OpenSong();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    ToggleHit(1);
    ToggleHit(2);
    // The last call to the window must be a grid refresh. The asserted redo step lets the test
    // show that replacing the song drops it.
    Logic->UndoEdit();
    EXPECT_EQ(View.Calls.back(), "PatternGrid");
    ASSERT_TRUE(Logic->UndoStack().canRedo());
    ASSERT_TRUE(c.Replace());
    EXPECT_EQ(Logic->UndoStack().count(), 0);
    EXPECT_FALSE(View.IsEnabled(TCommandId::Undo));
    EXPECT_FALSE(View.IsEnabled(TCommandId::Redo));
    EXPECT_FALSE(Logic->Modified());
    const auto bytes = SongBytes();
    // Undo and redo on the new, empty history leave the bytes as they are.
    Logic->UndoEdit();
    Logic->RedoEdit();
    EXPECT_EQ(SongBytes(), bytes);
  }
}

TEST_F(UndoTest, AChangeOutsideTheStackMarksTheSongAndDropsTheHistory) {
  ToggleHit(3);
  Logic->UndoEdit();
  ASSERT_FALSE(Logic->Modified());
  // The tempo change is not recorded, so undo cannot reach a saved-looking state again. After
  // ToggleHit(4) and its undo the song still carries the tempo change, so only a save clears the
  // mark.
  Song().Patterns[0]->SetTempo(90);
  Logic->SongChangedOutsideUndo();
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(View.Caption, "Ruxbeat - [New Song *]");
  EXPECT_FALSE(View.IsEnabled(TCommandId::Undo));
  EXPECT_FALSE(View.IsEnabled(TCommandId::Redo));
  EXPECT_TRUE(View.IsEnabled(TCommandId::SaveSong));
  // Nothing undoes the unrecorded change into looking saved.
  ToggleHit(4);
  Logic->UndoEdit();
  EXPECT_TRUE(Logic->Modified());
  SaveAs("tempo.rx");
  EXPECT_FALSE(Logic->Modified());
}

TEST_F(UndoTest, AnEditBeyondHitsMarksTheSongAndDropsTheHistory) {
  ToggleHit(1);
  ToggleHit(2);
  Logic->UndoEdit();
  // Not what a hit edit may do: the command cannot take it back, so nothing pretends it can.
  Edit(*Logic, [](TDrumPattern& p) {
    // Adding a track changes the pattern's shape, which a hit command cannot take back. The change
    // stays (two tracks) while the history empties and the song is marked.
    p.AddTrack(1);
    p.SetTrackSingleHit(1, 0, 100);
  });
  EXPECT_EQ(Song().Patterns[0]->TrackCount, 2);
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(Logic->UndoStack().count(), 0);
  EXPECT_EQ(View.Caption, "Ruxbeat - [New Song *]");
  EXPECT_FALSE(View.IsEnabled(TCommandId::Undo));
  Edit(*Logic, [](TDrumPattern& p) { p.SetBeats(3); });
  // Three beats give 12 steps, as four give 16 and two give 8.
  EXPECT_EQ(Song().Patterns[0]->StepCount(), 12);
  EXPECT_EQ(Logic->UndoStack().count(), 0);
  EXPECT_TRUE(Logic->Modified());
}

TEST_F(UndoTest, SnapshotsGoBackOnlyToTheShapeTheyWereTakenFrom) {
  TDrumPattern& pattern = *Song().Patterns[0];
  // The snapshot is taken with 16 steps and one track. Clearing the hits first makes a successful
  // restore visibly change the pattern.
  pattern.SetTrackTuplet(0, 0, 3, 4, {10, 20, 30});
  const TPatternHitsCommand::TSnapshot snapshot = TPatternHitsCommand::Take(pattern);
  pattern.ClearAllHits();
  pattern.SetBeats(2);  // 8 steps instead of 16
  const auto before = SongBytes();
  // With 8 steps the shape differs, so Restore refuses and leaves the bytes unchanged. It succeeds
  // again at 4 beats, and fails once the track count changes.
  EXPECT_FALSE(TPatternHitsCommand::Restore(pattern, snapshot));
  EXPECT_EQ(SongBytes(), before);
  pattern.SetBeats(4);
  EXPECT_TRUE(TPatternHitsCommand::Restore(pattern, snapshot));
  EXPECT_TRUE(TPatternHitsCommand::Take(pattern) == snapshot);
  pattern.AddTrack(1);
  EXPECT_FALSE(TPatternHitsCommand::Restore(pattern, snapshot));
}

}  // namespace
