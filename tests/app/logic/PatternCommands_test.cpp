// The pattern commands: add, add copy and delete, the property edits and the song name, each
// one step of the undo history that takes the song back exactly, refusals that change nothing,
// and edits of one field that merge into one step.
#include <gtest/gtest.h>

#include "LogicFixture.h"
#include "app/logic/PatternCommands.h"
#include "app/logic/PatternContent.h"
#include "model/Song.h"

using namespace logic_test;

namespace {

using P = TPatternCommands::TProperty;

// Adds a TPatternCommands on top of the logic fixture; its cut callback goes to the view, so tests
// can count CancelledCuts.
class PatternCommandsTest : public TLogicTest {
 protected:
  void SetUp() override {
    TLogicTest::SetUp();
    // The commands hold the logic built by SetUp, so every test that calls Restart must also call
    // NewCommands.
    NewCommands();
  }
  void NewCommands() {
    Commands = std::make_unique<TPatternCommands>(*Logic, [this] { View.CancelPendingCut(); });
  }
  void AddInstruments(int count) {
    for (int i = 0; i < count; ++i) {
      Song().AddInstrument();
      // The names follow the count after the add: I0, I1 and so on.
      Song().Instruments.Last()->Name = "I" + std::to_string(Song().InstrumentCount() - 1);
    }
  }
  // Adds patterns straight through the model, then makes the song count as saved.
  void AddPatternsAndSave(int count) {
    for (int i = 0; i < count; ++i) Song().AddPattern();
    SaveAs("song.rx");
  }
  std::vector<SequenceEntry> Entries() {
    // Only the first SequenceLength entries of the sequence count.
    return {Song().Sequence.begin(), Song().Sequence.begin() + Song().SequenceLength};
  }
  // Undoes and redoes the last step twice over: the song is `before` and `after` in turn.
  void ExpectUndoRedo(const std::vector<std::uint8_t>& before,
                      const std::vector<std::uint8_t>& after, int currentBefore, int currentAfter) {
    // Two rounds show that the step can be undone and redone repeatedly without drifting.
    for (int round = 0; round < 2; ++round) {
      Logic->UndoEdit();
      EXPECT_EQ(SongBytes(), before) << "undo, round " << round;
      EXPECT_EQ(Logic->CurrentPattern(), currentBefore) << "undo, round " << round;
      Logic->RedoEdit();
      EXPECT_EQ(SongBytes(), after) << "redo, round " << round;
      EXPECT_EQ(Logic->CurrentPattern(), currentAfter) << "redo, round " << round;
    }
  }

  std::unique_ptr<TPatternCommands> Commands;
};

TEST_F(PatternCommandsTest, AddPatternGivesOneTrackPerInstrumentAndALastSequenceEntry) {
  struct TCase {
    int Instruments;
    int Tracks;
  };
  // No instruments gives one track with no instrument, three give three tracks, and twenty are
  // capped at sixteen tracks.
  for (const TCase& c : {TCase{0, 1}, TCase{3, 3}, TCase{20, 16}}) {
    SCOPED_TRACE(c.Instruments);
    Restart();
    NewCommands();
    AddInstruments(c.Instruments);
    // Moving the sequence position lets the check after the undo show that it is restored.
    Song().SetSequencePosition(1);
    const auto before = SongBytes();
    const int cuts = View.CancelledCuts;

    ASSERT_TRUE(Commands->AddPattern());
    EXPECT_EQ(View.CancelledCuts, cuts + 1);
    ASSERT_EQ(Song().PatternCount(), 2);
    EXPECT_EQ(Logic->CurrentPattern(), 1);
    const TDrumPattern& added = *Song().Patterns[1];
    ASSERT_EQ(added.TrackCount, c.Tracks);
    for (int t = 0; t < added.TrackCount; ++t) {
      EXPECT_EQ(added.Tracks[t]->Instrument, c.Instruments == 0 ? nullptr : Song().Instruments[t])
          << t;
    }
    // The new pattern's entry {1, 1} is appended after the existing {0, 1}.
    EXPECT_EQ(Entries(), (std::vector<SequenceEntry>{{0, 1}, {1, 1}}));
    EXPECT_TRUE(Logic->Modified());
    ExpectUndoRedo(before, SongBytes(), 0, 1);
    Logic->UndoEdit();
    EXPECT_EQ(Song().SequencePosition, 1);
  }
}

// One pattern from the new song plus 100 makes 101, where both add commands refuse without
// touching bytes, the modified flag or the undo stack.
TEST_F(PatternCommandsTest, AtOneHundredAndOnePatternsAddingChangesNothing) {
  AddPatternsAndSave(100);
  ASSERT_EQ(Song().PatternCount(), 101);
  const auto before = SongBytes();
  const int current = Logic->CurrentPattern();
  EXPECT_FALSE(Commands->AddPattern());
  EXPECT_FALSE(Commands->AddCopiedPattern());
  EXPECT_EQ(SongBytes(), before);
  EXPECT_EQ(Song().PatternCount(), 101);
  EXPECT_EQ(Logic->CurrentPattern(), current);
  EXPECT_FALSE(Logic->Modified());
  EXPECT_EQ(Logic->UndoStack().count(), 0);
}

TEST_F(PatternCommandsTest, AddCopyCopiesEverythingOfTheCurrentPattern) {
  AddInstruments(3);
  TDrumPattern& intro = *Song().Patterns[0];
  intro.Name = "Intro";
  intro.SetTempo(97);
  intro.SetBeats(3);
  intro.SetBeatType(8);
  intro.SetStepsPerBeat(3);
  intro.AddTrack(1);
  intro.AddTrack(2);
  // Tracks play instruments in an order of their own, one plays none.
  intro.Tracks[0]->Instrument = Song().Instruments[2];
  intro.Tracks[2]->Instrument = Song().Instruments[0];
  intro.SetTrackSingleHit(0, 8, 77);
  intro.SetTrackTuplet(2, 3, 3, 2, {90, 80, 70});
  intro.SetTrackTuplet(1, 7, 5, 2, {1, 2, 3, 4, 5});
  Song().AddPattern();  // the copy goes last, not next to its source
  Logic->SongChangedOutsideUndo();
  const auto before = SongBytes();
  const int cuts = View.CancelledCuts;

  ASSERT_TRUE(Commands->AddCopiedPattern());
  EXPECT_EQ(View.CancelledCuts, cuts + 1);
  ASSERT_EQ(Song().PatternCount(), 3);
  EXPECT_EQ(Logic->CurrentPattern(), 2);
  // The copy must match its source in everything but the name, which gets " (copy)" appended.
  TPatternContent expected = TPatternContent::Take(Song(), intro);
  expected.Name = "Intro (copy)";
  EXPECT_TRUE(TPatternContent::Take(Song(), *Song().Patterns[2]) == expected);
  EXPECT_EQ(Entries().back(), (SequenceEntry{2, 1}));
  ExpectUndoRedo(before, SongBytes(), 0, 2);

  // A source without tracks gives a copy without tracks.
  Song().Patterns[1]->DeleteAllTracks();
  Logic->SongChangedOutsideUndo();
  Logic->SetCurrentPattern(1);
  ASSERT_TRUE(Commands->AddCopiedPattern());
  EXPECT_EQ(Song().Patterns[3]->TrackCount, 0);
  EXPECT_EQ(Song().Patterns[3]->Name, "New Drum Pattern (copy)");
}

TEST_F(PatternCommandsTest, DeleteTakesTheCurrentPatternAndUndoBringsItBackWithItsEntries) {
  AddInstruments(2);
  Song().AddPattern();
  Song().AddPattern();
  for (int p = 0; p < 3; ++p) Song().Patterns[p]->Name = std::string(1, static_cast<char>('A' + p));
  TDrumPattern& b = *Song().Patterns[1];
  b.AddTrack(0);
  b.Tracks[0]->Instrument = Song().Instruments[1];
  b.SetTrackTuplet(0, 4, 2, 1, {10, 20});
  b.SetTempo(133);
  Song().ClearSequence();
  // The sequence becomes A×2, B×3, C×1, B×4, so pattern B appears twice.
  for (auto [pattern, repeats] : {std::pair{0, 2}, {1, 3}, {2, 1}, {1, 4}}) {
    Song().InsertSequenceEntry(Song().SequenceLength, pattern, repeats);
  }
  Song().SetSequencePosition(3);
  Logic->SetCurrentPattern(1);
  Logic->SongChangedOutsideUndo();
  const auto before = SongBytes();
  const TPatternContent deleted = TPatternContent::Take(Song(), b);
  const int cuts = View.CancelledCuts;

  ASSERT_TRUE(Commands->DeletePattern());
  EXPECT_EQ(View.CancelledCuts, cuts + 1);
  ASSERT_EQ(Song().PatternCount(), 2);
  EXPECT_EQ(Song().Patterns[1]->Name, "C");
  // Both entries of B go, and C's entry is renumbered to pattern 1.
  EXPECT_EQ(Entries(), (std::vector<SequenceEntry>{{0, 2}, {1, 1}}));
  EXPECT_EQ(Logic->CurrentPattern(), 0);
  // Undo puts the current pattern back to 1 and redo sets it to 0.
  ExpectUndoRedo(before, SongBytes(), 1, 0);

  Logic->UndoEdit();
  EXPECT_TRUE(TPatternContent::Take(Song(), *Song().Patterns[1]) == deleted);
  EXPECT_EQ(Entries(), (std::vector<SequenceEntry>{{0, 2}, {1, 3}, {2, 1}, {1, 4}}));
  // Undo also restores the sequence position of 3 that was set before the delete.
  EXPECT_EQ(Song().SequencePosition, 3);
}

TEST_F(PatternCommandsTest, WithoutPatternsOnlyAddingAndTheSongNameWork) {
  // Deleting the new song's only pattern leaves a song with no patterns.
  ASSERT_TRUE(Commands->DeletePattern());
  ASSERT_EQ(Song().PatternCount(), 0);
  SaveAs("empty.rx");
  const auto before = SongBytes();
  EXPECT_FALSE(Commands->DeletePattern());
  EXPECT_FALSE(Commands->AddCopiedPattern());
  EXPECT_FALSE(Commands->SetPatternName("X"));
  EXPECT_FALSE(Commands->SetPatternNumber(P::Tempo, 99));
  EXPECT_EQ(SongBytes(), before);
  EXPECT_FALSE(Logic->Modified());

  // The name shows in the caption once the song has no file.
  Restart();
  NewCommands();
  ASSERT_TRUE(Commands->DeletePattern());
  ASSERT_TRUE(Commands->SetSongName("Groove"));
  EXPECT_EQ(Song().Name, "Groove");
  // The caption shows the song name, and the star marks unsaved changes.
  EXPECT_EQ(View.Caption, "Ruxbeat - [Groove *]");
  ASSERT_TRUE(Commands->SetSongName("Groove 2"));
  EXPECT_EQ(View.Caption, "Ruxbeat - [Groove 2 *]");
  Logic->UndoEdit();
  EXPECT_EQ(Song().Name, "Groove");
  EXPECT_EQ(View.Caption, "Ruxbeat - [Groove *]");
  ASSERT_TRUE(Commands->AddPattern());
  EXPECT_EQ(Song().PatternCount(), 1);
}

TEST_F(PatternCommandsTest, EveryPropertyEditIsOneStepThatUndoesExactly) {
  TDrumPattern& pattern = *Song().Patterns[0];
  // Hits near the end, a tuplet across the 8th step: fewer beats or steps drop them.
  pattern.SetTrackSingleHit(0, 15, 100);
  pattern.SetTrackTuplet(0, 6, 3, 4, {1, 2, 3});
  pattern.SetTrackSingleHit(0, 2, 50);
  // A non-zero position lets each case check that undo restores it.
  pattern.SetPosition(14);
  SaveAs("song.rx");
  struct TCase {
    const char* Name;
    std::function<bool()> Edit;
    std::function<bool()> Changed;
  };
  const TCase cases[] = {
      {"name", [&] { return Commands->SetPatternName("Verse"); },
       [&] { return pattern.Name == "Verse"; }},
      {"tempo", [&] { return Commands->SetPatternNumber(P::Tempo, 90); },
       [&] { return pattern.Tempo == 90; }},
      {"beats", [&] { return Commands->SetPatternNumber(P::Beats, 2); },
       [&] { return pattern.StepCount() == 8 && !pattern.Tracks[0]->Hits[6]; }},
      {"beat type", [&] { return Commands->SetPatternNumber(P::BeatType, 4); },
       [&] { return pattern.BeatType == 4; }},
      {"steps per beat", [&] { return Commands->SetPatternNumber(P::StepsPerBeat, 1); },
       // After the beats above: 2 x 1 steps; the hit at step 2 goes too.
       [&] { return pattern.StepCount() == 2 && !pattern.Tracks[0]->Hits[2]; }},
      {"song name", [&] { return Commands->SetSongName("Other"); },
       [&] { return Song().Name == "Other"; }},
  };
  // Cases run in order on the same pattern, each after the redo of the one before, so the
  // steps-per-beat case starts from 2 beats.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto before = SongBytes();
    const int position = pattern.Position;
    const int steps = Logic->UndoStack().count();
    ASSERT_TRUE(c.Edit());
    EXPECT_TRUE(c.Changed());
    EXPECT_EQ(Logic->UndoStack().count(), steps + 1);
    EXPECT_TRUE(Logic->Modified());
    ExpectUndoRedo(before, SongBytes(), 0, 0);
    Logic->UndoEdit();
    EXPECT_EQ(pattern.Position, position);
    // The same value again is no edit: nothing kept, nothing marked.
    Logic->RedoEdit();
    ASSERT_TRUE(Logic->SaveSong());
    EXPECT_FALSE(c.Edit());
    EXPECT_FALSE(Logic->Modified());
  }
  // Each of the six cases leaves exactly one step on the stack.
  EXPECT_EQ(Logic->UndoStack().count(), 6);
}

TEST_F(PatternCommandsTest, RefusedValuesChangeNothing) {
  TDrumPattern& pattern = *Song().Patterns[0];
  SaveAs("song.rx");
  const auto before = SongBytes();
  // Each of these values must be refused without any change.
  for (auto [property, value] : {std::pair{P::Tempo, 0},
                                 {P::Tempo, 501},
                                 {P::Beats, 0},
                                 {P::Beats, 17},
                                 {P::BeatType, 3},
                                 {P::StepsPerBeat, 17}}) {
    EXPECT_FALSE(Commands->SetPatternNumber(property, value)) << value;
  }
  // The metre of a playing pattern stays.
  pattern.Playing = true;
  EXPECT_FALSE(Commands->SetPatternNumber(P::Beats, 8));
  EXPECT_FALSE(Commands->SetPatternNumber(P::StepsPerBeat, 2));
  pattern.Playing = false;
  EXPECT_EQ(SongBytes(), before);
  EXPECT_FALSE(Logic->Modified());
  EXPECT_EQ(Logic->UndoStack().count(), 0);
}

TEST_F(PatternCommandsTest, EditsOfOneSessionMergeIntoOneStep) {
  TDrumPattern& pattern = *Song().Patterns[0];
  pattern.SetTrackSingleHit(0, 12, 100);
  SaveAs("song.rx");
  const auto saved = SongBytes();

  // The third argument names an edit session: edits sharing 7 merge into one undo step.
  for (int tempo : {1, 15, 150}) Commands->SetPatternNumber(P::Tempo, tempo, 7);
  EXPECT_EQ(pattern.Tempo, 150);
  EXPECT_EQ(Logic->UndoStack().count(), 1);
  Commands->SetPatternNumber(P::Tempo, 140, 8);  // the next session
  EXPECT_EQ(Logic->UndoStack().count(), 2);
  Logic->UndoEdit();
  Logic->UndoEdit();
  // Two undos bring back the saved tempo, 120, and the saved bytes.
  EXPECT_EQ(pattern.Tempo, 120);
  EXPECT_EQ(SongBytes(), saved);

  // There and back within one session: no step is left, nothing is marked.
  Commands->SetPatternName("New Drum PatternX", 9);
  Commands->SetPatternName("New Drum Pattern", 9);
  EXPECT_EQ(Logic->UndoStack().count(), 0);
  EXPECT_FALSE(Logic->Modified());

  // Down and up again loses the hit past the shorter end; the one step brings it back.
  Commands->SetPatternNumber(P::Beats, 2, 10);
  Commands->SetPatternNumber(P::Beats, 4, 10);
  EXPECT_EQ(pattern.Beats, 4);
  EXPECT_FALSE(pattern.Tracks[0]->Hits[12]);
  EXPECT_EQ(Logic->UndoStack().count(), 1);
  const auto after = SongBytes();
  // Undoing the one merged step brings back the saved song, hit included.
  ExpectUndoRedo(saved, after, 0, 0);
}

}  // namespace
