/*
 * Unit tests of TDrumPattern's settings, track list and step editing. Most tests use
 * PatternFixture, which keeps instruments alive beside the pattern and can count OnStep raises.
 * They compare Snapshot, Layout and CheckPattern results before and after an operation to show
 * which calls change the pattern and which leave it exactly as it was. Playing and TupletPlaying
 * are set directly to act as a running clock without starting one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ModelFixture.h"
#include "model/DrumPattern.h"

namespace {

// A pattern with `tracks` tracks, track t playing instruments[t] with a single hit at step t.
struct PatternFixture : ::testing::Test {
  // Tracks point at these instruments, so they live as long as the pattern does.
  TDrumInstrument instruments[TDrumPattern::MaxTracks];
  TDrumPattern pattern;
  int steps = 0;

  // Track t gets a single hit at step t with velocity 100 + t, e.g. track 2 hits step 2 at 102.
  void AddTracks(int count) {
    for (int t = 0; t < count; ++t) {
      pattern.AddTrack(pattern.TrackCount);
      pattern.Tracks[t]->Instrument = &instruments[t];
      pattern.SetTrackSingleHit(t, t, 100 + t);
    }
  }
  void CountSteps() {
    // Replaces any earlier OnStep handler; steps then counts every raise.
    pattern.OnStep.Set([this](TDrumPattern&) { ++steps; });
  }
};

}  // namespace

TEST(DrumPattern, NewPatternIsTwoSecondsOfSixteenSteps) {
  TDrumPattern pattern;
  EXPECT_EQ(pattern.Name, "New Drum Pattern");
  EXPECT_EQ(pattern.StepCount(), 16);
  // 16 steps of 125 ms make the 2.0 s duration checked next.
  EXPECT_EQ(pattern.StepDuration(), 125.0);
  EXPECT_EQ(pattern.Duration(), 2.0f);
  EXPECT_EQ(pattern.TrackCount, 0);
  EXPECT_EQ(pattern.Position, 0);
  EXPECT_FALSE(pattern.IsPlaying());
}

TEST(DrumPattern, DurationIsRoundedToSinglePrecisionTwice) {
  struct {
    int tempo, beatType, beats, stepsPerBeat;
    float seconds;
  } const cases[] = {
      {7, 4, 4, 4, 137.14285f},    // a step of 8.5714283 s (single), times 16
      {90, 16, 4, 4, 2.6666667f},  //
      {500, 16, 16, 16, 7.68f},    // the shortest steps, the most of them
      {1, 1, 16, 16, 61440.0f},    // the longest steps
      {3, 8, 4, 4, 160.0f},
  };
  // The comparison is exact float equality, so Duration must round the same way these expected
  // values were computed.
  for (const auto& c : cases) {
    TDrumPattern pattern;
    pattern.SetTempo(c.tempo);
    pattern.SetBeatType(c.beatType);
    pattern.SetBeats(c.beats);
    pattern.SetStepsPerBeat(c.stepsPerBeat);
    EXPECT_EQ(pattern.Duration(), c.seconds) << "tempo " << c.tempo << " type " << c.beatType;
  }
}

TEST_F(PatternFixture, OutOfRangeSettingsAndTrackIndexesChangeNothing) {
  AddTracks(3);
  pattern.SetPosition(5);
  CountSteps();
  // A bad track index answers -1, while an in-range track with an out-of-range step or tuplet
  // answers 0; both must leave the pattern unchanged.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"SetBeats(17)", [&] { pattern.SetBeats(17); }},
      {"SetBeats(0)", [&] { pattern.SetBeats(0); }},
      {"SetStepsPerBeat(17)", [&] { pattern.SetStepsPerBeat(17); }},
      {"SetStepsPerBeat(INT_MIN)", [&] { pattern.SetStepsPerBeat(INT_MIN); }},
      {"SetBeatType(3)", [&] { pattern.SetBeatType(3); }},
      {"SetBeatType(32)", [&] { pattern.SetBeatType(32); }},
      {"SetBeatType(0)", [&] { pattern.SetBeatType(0); }},
      {"SetTempo(501)", [&] { pattern.SetTempo(501); }},
      {"SetTempo(0)", [&] { pattern.SetTempo(0); }},
      {"SetPosition(16)", [&] { pattern.SetPosition(16); }},
      {"SetPosition(-1)", [&] { pattern.SetPosition(-1); }},
      {"SetPosition(Position)", [&] { pattern.SetPosition(5); }},
      {"AddTrack(TrackCount + 1)", [&] { pattern.AddTrack(4); }},
      {"AddTrack(-1)", [&] { pattern.AddTrack(-1); }},
      {"DeleteTrack(TrackCount)", [&] { pattern.DeleteTrack(3); }},
      {"DeleteTrack(-1)", [&] { pattern.DeleteTrack(-1); }},
      {"SetTrackSingleHit track 3", [&] { EXPECT_EQ(pattern.SetTrackSingleHit(3, 0, 100), -1); }},
      {"SetTrackSingleHit track -1", [&] { EXPECT_EQ(pattern.SetTrackSingleHit(-1, 0, 100), -1); }},
      {"SetTrackTuplet track 16",
       [&] {
         // Track 16 is refused even though it is below MaxTracks, because only three tracks exist.
         EXPECT_EQ(pattern.SetTrackTuplet(16, 0, 2, 1, Velocities({1, 2})), -1);
       }},
      {"SetTrackSingleHit step out of range answers 0",
       [&] { EXPECT_EQ(pattern.SetTrackSingleHit(0, 16, 100), 0); }},
      {"SetTrackTuplet past the end answers 0",
       [&] {
         // A tuplet at step 15 spanning two steps would run past step 16's end.
         EXPECT_EQ(pattern.SetTrackTuplet(1, 15, 2, 2, Velocities({1, 2})), 0);
       }},
      {"PlayTrackInstrument track 3", [&] { EXPECT_EQ(pattern.PlayTrackInstrument(3, -1), -1); }},
      {"PlayStep track -1", [&] { EXPECT_EQ(pattern.PlayStep(-1, 0), -1); }},
      {"PlayStep step 256", [&] { EXPECT_EQ(pattern.PlayStep(0, 256), -1); }},
      {"PlayStep step INT_MIN", [&] { EXPECT_EQ(pattern.PlayStep(0, INT_MIN), -1); }},
  };
  // `steps` is never reset, so one stray OnStep raise fails that case and every later one.
  for (const auto& [name, op] : cases) {
    SCOPED_TRACE(name);
    const std::string before = Snapshot(pattern);
    op();
    EXPECT_EQ(Snapshot(pattern), before);
    EXPECT_EQ(steps, 0);
  }
}

TEST_F(PatternFixture, AddTrackFillsUpToSixteenAtFullLength) {
  pattern.SetBeats(16);
  pattern.SetStepsPerBeat(16);
  AddTracks(16);
  EXPECT_EQ(pattern.StepCount(), 256);
  EXPECT_EQ(CheckPattern(pattern), "");
  const std::string before = Snapshot(pattern);
  // With all 16 tracks present, insertion at the front and at the end are both refused.
  pattern.AddTrack(0);
  pattern.AddTrack(16);
  EXPECT_EQ(Snapshot(pattern), before);
}

TEST_F(PatternFixture, GrowingAndShrinkingResizesEveryTrack) {
  AddTracks(2);
  pattern.SetTrackTuplet(1, 6, 2, 4, Velocities({1, 2}));
  pattern.SetTrackSingleHit(0, 12, 90);
  pattern.SetPosition(14);
  CountSteps();

  // Two beats of two steps give 8 steps. Position 14 is pulled back to the last step, 7, which
  // raises OnStep once.
  pattern.SetStepsPerBeat(2);  // 8 steps: hit 12 and the tuplet over 6..9 go
  EXPECT_EQ(pattern.StepCount(), 8);
  EXPECT_EQ(Layout(*pattern.Tracks[0]), "s.......");
  EXPECT_EQ(Layout(*pattern.Tracks[1]), ".s......");
  EXPECT_EQ(pattern.Position, 7);
  EXPECT_EQ(steps, 1);

  // Growing to 32 and then 256 steps keeps Position at 7 and raises no OnStep.
  pattern.SetBeats(16);  // 32 steps; Position stays
  pattern.SetStepsPerBeat(16);
  EXPECT_EQ(pattern.StepCount(), 256);
  EXPECT_EQ(pattern.Tracks[1]->StepCount, 256);
  EXPECT_EQ(pattern.Position, 7);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(CheckPattern(pattern), "");
}

TEST_F(PatternFixture, SetPositionRaisesOnStepOnlyOnChange) {
  CountSteps();
  int seen = -1;
  // This replaces the handler CountSteps set; steps reaching exactly 1 shows Set replaces rather
  // than adds.
  pattern.OnStep.Set([&](TDrumPattern& sender) {
    ++steps;
    seen = sender.Position;
  });
  pattern.SetPosition(15);
  pattern.SetPosition(15);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(seen, 15);
  // After Clear, Position still moves but nothing is counted.
  pattern.OnStep.Clear();
  pattern.SetPosition(3);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(pattern.Position, 3);
}

TEST_F(PatternFixture, AddTrackShiftsContentsDown) {
  AddTracks(2);  // A (hit at 0), B (hit at 1)
  pattern.SetTrackTuplet(1, 4, 3, 2, Velocities({7, 8, 9}));
  const std::string a = Snapshot(*pattern.Tracks[0]);
  const std::string b = Snapshot(*pattern.Tracks[1]);
  TDrumTrack* firstObject = pattern.Tracks[0].get();

  pattern.AddTrack(0);
  ASSERT_EQ(pattern.TrackCount, 3);
  // The track objects stay in their slots and their contents move down, so the old first object
  // now holds the new blank track.
  EXPECT_EQ(pattern.Tracks[0].get(), firstObject);
  EXPECT_EQ(pattern.Tracks[0]->Instrument, nullptr);
  EXPECT_EQ(Layout(*pattern.Tracks[0]), "................");
  EXPECT_EQ(Snapshot(*pattern.Tracks[1]), a);
  EXPECT_EQ(Snapshot(*pattern.Tracks[2]), b);

  // An index equal to TrackCount appends, at the pattern's current 16 steps.
  pattern.AddTrack(3);  // appends
  EXPECT_EQ(pattern.TrackCount, 4);
  EXPECT_EQ(Snapshot(*pattern.Tracks[2]), b);
  EXPECT_EQ(pattern.Tracks[3]->StepCount, 16);
  EXPECT_EQ(pattern.Tracks[3]->Instrument, nullptr);
  EXPECT_EQ(CheckPattern(pattern), "");
}

TEST_F(PatternFixture, DeleteTrackShiftsContentsUp) {
  AddTracks(3);  // A, B, C
  const std::string b = Snapshot(*pattern.Tracks[1]);
  const std::string c = Snapshot(*pattern.Tracks[2]);
  pattern.DeleteTrack(0);
  ASSERT_EQ(pattern.TrackCount, 2);
  EXPECT_EQ(Snapshot(*pattern.Tracks[0]), b);
  EXPECT_EQ(Snapshot(*pattern.Tracks[1]), c);
  // The slot vacated at the end is emptied.
  EXPECT_EQ(pattern.Tracks[2], nullptr);

  pattern.DeleteTrack(1);
  pattern.DeleteTrack(0);
  EXPECT_EQ(pattern.TrackCount, 0);
  EXPECT_EQ(CheckPattern(pattern), "");
}

TEST_F(PatternFixture, PlayingRefusesStructureButTakesTempoAndHits) {
  AddTracks(2);
  pattern.SetPosition(9);
  pattern.Playing = true;
  const std::string before = Snapshot(pattern);
  // While Playing, these structural changes are ignored; tempo and beat type below are still
  // accepted.
  pattern.SetBeats(2);
  pattern.SetStepsPerBeat(8);
  pattern.AddTrack(0);
  pattern.DeleteTrack(0);
  EXPECT_EQ(Snapshot(pattern), before);

  pattern.SetTempo(90);
  pattern.SetBeatType(8);
  EXPECT_EQ(pattern.Tempo, 90);
  EXPECT_EQ(pattern.BeatType, 8);
  pattern.StopClock();

  pattern.Playing = true;
  // Position and hits may still change while playing; track 0 keeps its fixture hit at 0 and gains
  // one at 5.
  pattern.SetPosition(3);
  EXPECT_EQ(pattern.SetTrackSingleHit(0, 5, 60), 0);
  EXPECT_EQ(pattern.Position, 3);
  EXPECT_EQ(Layout(*pattern.Tracks[0]), "s....s..........");
  pattern.StopClock();

  // A tuplet still sounding counts as playing too.
  pattern.Playing = false;
  // A sounding tuplet alone makes IsPlaying true, so SetBeats(2) is refused and 4 beats of 4 steps
  // remain.
  pattern.Tracks[1]->TupletPlaying = true;
  EXPECT_TRUE(pattern.IsPlaying());
  pattern.SetBeats(2);
  EXPECT_EQ(pattern.StepCount(), 16);
}

TEST_F(PatternFixture, ClearingStopsTheClocksAndRewinds) {
  AddTracks(3);
  pattern.SetTrackTuplet(2, 8, 3, 3, Velocities({1, 2, 3}));
  pattern.SetPosition(12);
  pattern.Playing = true;
  pattern.Tracks[2]->TupletPlaying = true;

  // Clearing stops both clocks and rewinds, yet keeps every track and its instrument.
  pattern.ClearAllHits();
  EXPECT_FALSE(pattern.IsPlaying());
  EXPECT_EQ(pattern.Position, 0);
  ASSERT_EQ(pattern.TrackCount, 3);
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(Layout(*pattern.Tracks[t]), "................");
    EXPECT_EQ(pattern.Tracks[t]->Instrument, &instruments[t]);
  }

  // Stopping the step clock silences the tuplets it started.
  pattern.Playing = true;
  pattern.Tracks[0]->TupletPlaying = true;
  // StopClock also clears the tuplet flag set on track 0.
  pattern.StopClock();
  EXPECT_FALSE(pattern.IsPlaying());

  pattern.SetPosition(4);
  pattern.Playing = true;
  // Deleting every track also stops the pattern and rewinds Position.
  pattern.DeleteAllTracks();
  EXPECT_FALSE(pattern.Playing);
  EXPECT_EQ(pattern.Position, 0);
  EXPECT_EQ(pattern.TrackCount, 0);
  EXPECT_EQ(CheckPattern(pattern), "");
}

TEST_F(PatternFixture, PlayStepAndPreviewNeedAnInstrumentAndAHit) {
  AddTracks(2);
  // The tuplet starts at step 4 and spans three steps, so step 5 is a continuation slot within it.
  pattern.SetTrackTuplet(1, 4, 2, 3, Velocities({1, 2}));
  EXPECT_EQ(pattern.PlayStep(0, 1), -1);  // no hit
  EXPECT_EQ(pattern.PlayStep(1, 5), 0);   // a continuation slot sounds nothing, but is a hit
  pattern.Tracks[1]->Instrument = nullptr;
  // With the instrument removed, even the tuplet's first slot cannot sound.
  EXPECT_EQ(pattern.PlayStep(1, 4), -1);
  EXPECT_EQ(pattern.PlayTrackInstrument(1, -1), -1);
}
