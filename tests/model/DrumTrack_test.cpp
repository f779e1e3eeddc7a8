/*
 * Tests for TDrumHit and TDrumTrack: the hit-count and pattern-length setters with their range
 * checks, tuplet detection, Assign, and how track edits place, replace and clear single hits and
 * tuplets. Table-driven cases build a fresh 16-step track, run a setup and one operation, then
 * compare the Layout string and require CheckTrack to find nothing wrong. Refusal cases compare a
 * full Snapshot before and after, so an answer of -1 must leave every field unchanged. The
 * remaining tests cover velocity clamping, continuation slots naming their head, resizing across a
 * tuplet, ClearHits, and resetting the tuplet playback state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ModelFixture.h"
#include "model/DrumTrack.h"

namespace {

// Sixteen steps by default, so each Layout string in these tests is 16 characters long. The result
// of SetStepCount is not checked here.
std::unique_ptr<TDrumTrack> MakeTrack(int steps = 16) {
  auto track = std::make_unique<TDrumTrack>();
  track->SetStepCount(steps);
  return track;
}

// Fills all velocity slots, not only the first numHits, so a template of velocity 0 is silent in
// every slot SetHit might read.
TDrumHit Template(int numHits, int patternLength, int velocity) {
  TDrumHit hit;
  hit.NumHits = numHits;
  hit.PatternLength = patternLength;
  hit.Velocities.fill(velocity);
  return hit;
}

}  // namespace

// Shrinking from 5 to 3 keeps every stored velocity. Growing back to 5 expects the first three to
// stay 90 and every slot from index 3 to the end to be 0. From a default hit, growing to 4 keeps
// only slot 0's 60.
TEST(DrumHit, SetNumHitsZeroesOnlyWhatGrowingUncovers) {
  TDrumHit hit;
  hit.NumHits = 5;
  hit.Velocities.fill(90);
  hit.SetNumHits(3);
  EXPECT_EQ(hit.Velocities, Velocities({90, 90, 90, 90, 90, 90, 90, 90, 90}));
  hit.SetNumHits(5);
  EXPECT_EQ(hit.NumHits, 5);
  EXPECT_EQ(hit.Velocities, Velocities({90, 90, 90, 0, 0, 0, 0, 0, 0}));

  TDrumHit fresh;
  fresh.Velocities.fill(60);
  fresh.SetNumHits(4);
  EXPECT_EQ(fresh.Velocities, Velocities({60, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Each bad count is ignored rather than clamped, so the last accepted value, 4, survives the
  // whole loop. The same holds for the pattern lengths 0, 9 and -3, which leave the default length
  // of 1 until 8 is accepted.
  for (int bad : {0, 10, -1, INT_MIN}) fresh.SetNumHits(bad);
  EXPECT_EQ(fresh.NumHits, 4);
  for (int bad : {0, 9, -3}) fresh.SetPatternLength(bad);
  EXPECT_EQ(fresh.PatternLength, 1);
  fresh.SetPatternLength(8);
  EXPECT_EQ(fresh.PatternLength, 8);
}

// A hit is a tuplet if either NumHits or PatternLength is above 1; only 1x1 counts as a single
// hit.
TEST(DrumHit, IsTupletWhenMoreThanOneHitOrStep) {
  EXPECT_FALSE(Template(1, 1, 100).IsTuplet());
  EXPECT_TRUE(Template(2, 1, 100).IsTuplet());
  EXPECT_TRUE(Template(1, 2, 100).IsTuplet());
}

TEST(DrumHit, AssignCopiesHitsAndRejectsOtherSources) {
  TDrumHit source = Template(3, 2, 0);
  source.TupletStart = 7;
  source.Velocities = Velocities({1, 2, 3, 4, 5, 6, 7, 8, 9});
  TDrumHit copy;
  copy.Assign(source);
  EXPECT_EQ(copy.NumHits, 3);
  EXPECT_EQ(copy.PatternLength, 2);
  EXPECT_EQ(copy.TupletStart, 7);
  EXPECT_EQ(copy.Velocities, source.Velocities);

  TDrumTrack track;
  // Assigning from a track throws, and TupletStart still reads 7 afterwards, so the failed Assign
  // did not overwrite it.
  EXPECT_THROW(copy.Assign(track), EAssignError);
  EXPECT_EQ(copy.TupletStart, 7);
}

// setup runs on a fresh 16-step track and must itself leave the track valid, because the loop
// asserts CheckTrack before running op.
struct LayoutCase {
  const char* name;
  std::function<void(TDrumTrack&)> setup;
  std::function<int(TDrumTrack&)> op;
  const char* layout;  // after the operation, which must answer 0
};

TEST(DrumTrack, PlacingAndClearingKeepsTupletsWhole) {
  const TVelocities v = Velocities({100, 100, 100, 100, 100, 100, 100, 100, 100});
  // Worked spans: SetTuplet(2, 3, 4) covers steps 2..5. A single hit on 5, or velocity 0 on 4,
  // removes the whole tuplet, not only that slot. A tuplet at 4 over 3 steps covers 4..6; it
  // reaches the head at 6, so the old 6..9 tuplet goes entirely. A tuplet at 4 over 2 steps inside
  // the old 2..5 tuplet removes the old one as well.
  const LayoutCase cases[] = {
      {"single hit on the last slot of a tuplet", [&](TDrumTrack& t) { t.SetTuplet(2, 3, 4, v); },
       [](TDrumTrack& t) { return t.SetSingleHit(5, 100); }, ".....s.........."},
      {"velocity 0 on a continuation slot", [&](TDrumTrack& t) { t.SetTuplet(2, 3, 4, v); },
       [](TDrumTrack& t) { return t.SetSingleHit(4, 0); }, "................"},
      {"tuplet whose span reaches an older head", [&](TDrumTrack& t) { t.SetTuplet(6, 2, 4, v); },
       [&](TDrumTrack& t) { return t.SetTuplet(4, 2, 3, v); }, "....T--........."},
      {"tuplet placed inside an older tuplet", [&](TDrumTrack& t) { t.SetTuplet(2, 2, 4, v); },
       [&](TDrumTrack& t) { return t.SetTuplet(4, 3, 2, v); }, "....T-.........."},
      {"tuplet touching three neighbours",
       [&](TDrumTrack& t) {
         // Three two-step tuplets fill 0..5. The new span 1..4 overlaps each of them, so all three
         // go and only ".T---" remains.
         t.SetTuplet(0, 2, 2, v);
         t.SetTuplet(2, 2, 2, v);
         t.SetTuplet(4, 2, 2, v);
       },
       [&](TDrumTrack& t) { return t.SetTuplet(1, 2, 4, v); }, ".T---..........."},
      {"tuplet over single hits",
       [](TDrumTrack& t) {
         // The single hits on 3..6 meet a two-step tuplet at 4 that covers 4 and 5. Only those two
         // slots are replaced, and the singles on 3 and 6 stay.
         for (int s = 3; s <= 6; ++s) t.SetSingleHit(s, 80);
       },
       [&](TDrumTrack& t) { return t.SetTuplet(4, 2, 2, v); }, "...sT-s........."},
      {"tuplet ending on the last step", [](TDrumTrack&) {},
       [&](TDrumTrack& t) { return t.SetTuplet(13, 3, 3, v); }, ".............T--"},
      {"tuplet within one step", [](TDrumTrack& t) { t.SetSingleHit(5, 50); },
       [&](TDrumTrack& t) { return t.SetTuplet(4, 2, 1, v); }, "....Ts.........."},
      {"clearing the middle of a tuplet",
       [&](TDrumTrack& t) {
         // The single hits on 7 and 13 sit directly beside the tuplet 8..12. Clearing 10 removes
         // all of 8..12 and leaves both neighbours as they were.
         t.SetSingleHit(7, 90);
         t.SetTuplet(8, 4, 5, v);
         t.SetSingleHit(13, 90);
       },
       [](TDrumTrack& t) { return t.ClearStep(10); }, ".......s.....s.."},
      {"clearing an empty step", [](TDrumTrack& t) { t.SetSingleHit(2, 9); },
       [](TDrumTrack& t) { return t.ClearStep(3); }, "..s............."},
      {"tuplet template", [](TDrumTrack&) {},
       [](TDrumTrack& t) { return t.SetHit(0, Template(3, 2, 70)); }, "T-.............."},
      {"single template of velocity 0 clears", [](TDrumTrack& t) { t.SetSingleHit(1, 50); },
       [](TDrumTrack& t) { return t.SetHit(1, Template(1, 1, 0)); }, "................"},
  };
  // Every case gets its own track, so one case's leftovers cannot affect another. ASSERT stops at
  // a broken setup before op is judged.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto track = MakeTrack();
    c.setup(*track);
    ASSERT_EQ(CheckTrack(*track), "");
    EXPECT_EQ(c.op(*track), 0);
    EXPECT_EQ(Layout(*track), c.layout);
    EXPECT_EQ(CheckTrack(*track), "");
  }
}

// Every refused call must answer -1 and leave the Snapshot, including velocities and tuplet
// playback state, identical.
TEST(DrumTrack, RefusalsAnswerMinusOneAndChangeNothing) {
  const TVelocities v = Velocities({100, 100, 100});
  // The cases probe each bound: step -1 and step 16 on a 16-step track, velocities 128, -1 and
  // INT_MAX, a tuplet ending at 17, hit counts 1 and 10, lengths 0 and 9, and step counts 257 and
  // -1. Step 3 is a continuation slot of the baseline tuplet, and step 8 holds a single hit, so
  // these refusals hit occupied slots. A 1x2 template is refused by SetHit even though IsTuplet
  // would call it a tuplet.
  const std::pair<const char*, std::function<int(TDrumTrack&)>> cases[] = {
      {"ClearStep(-1)", [](TDrumTrack& t) { return t.ClearStep(-1); }},
      {"ClearStep(StepCount)", [](TDrumTrack& t) { return t.ClearStep(16); }},
      {"ClearStep(INT_MIN)", [](TDrumTrack& t) { return t.ClearStep(INT_MIN); }},
      {"SetSingleHit past the end", [](TDrumTrack& t) { return t.SetSingleHit(16, 100); }},
      {"SetSingleHit(-1)", [](TDrumTrack& t) { return t.SetSingleHit(-1, 100); }},
      {"SetSingleHit velocity 128", [](TDrumTrack& t) { return t.SetSingleHit(8, 128); }},
      {"SetSingleHit velocity -1 on a tuplet", [](TDrumTrack& t) { return t.SetSingleHit(3, -1); }},
      {"SetSingleHit velocity INT_MAX", [](TDrumTrack& t) { return t.SetSingleHit(8, INT_MAX); }},
      {"SetTuplet running past the end", [&](TDrumTrack& t) { return t.SetTuplet(14, 3, 3, v); }},
      {"SetTuplet at the end", [&](TDrumTrack& t) { return t.SetTuplet(16, 2, 1, v); }},
      {"SetTuplet(-1)", [&](TDrumTrack& t) { return t.SetTuplet(-1, 2, 1, v); }},
      {"SetTuplet at INT_MAX", [&](TDrumTrack& t) { return t.SetTuplet(INT_MAX, 2, 2, v); }},
      {"SetTuplet of 1 hit", [&](TDrumTrack& t) { return t.SetTuplet(3, 1, 1, v); }},
      {"SetTuplet of 10 hits", [&](TDrumTrack& t) { return t.SetTuplet(3, 10, 1, v); }},
      {"SetTuplet over 0 steps", [&](TDrumTrack& t) { return t.SetTuplet(3, 2, 0, v); }},
      {"SetTuplet over 9 steps", [&](TDrumTrack& t) { return t.SetTuplet(3, 2, 9, v); }},
      {"SetTuplet over INT_MIN steps",
       [&](TDrumTrack& t) { return t.SetTuplet(3, 2, INT_MIN, v); }},
      {"SetHit of 1 hit over 2 steps",
       [](TDrumTrack& t) { return t.SetHit(3, Template(1, 2, 9)); }},
      {"SetHit single of velocity 128",
       [](TDrumTrack& t) { return t.SetHit(8, Template(1, 1, 128)); }},
      {"SetStepCount(257)", [](TDrumTrack& t) { return t.SetStepCount(257); }},
      {"SetStepCount(-1)", [](TDrumTrack& t) { return t.SetStepCount(-1); }},
  };
  for (const auto& [name, op] : cases) {
    SCOPED_TRACE(name);
    auto track = MakeTrack();
    // Baseline for every case: a tuplet covering 2..5 with velocities 10, 20, 30, and a single hit
    // on 8.
    track->SetTuplet(2, 3, 4, Velocities({10, 20, 30}));
    track->SetSingleHit(8, 64);
    const std::string before = Snapshot(*track);
    EXPECT_EQ(op(*track), -1);
    EXPECT_EQ(Snapshot(*track), before);
  }
}

// In-range velocities are kept and out-of-range ones become 0: {100, 200, -5, 77...} with 3 hits
// stores {100, 0, 0, 0...}. The 77s past NumHits are zeroed too, so the head keeps no velocities
// beyond its hit count.
TEST(DrumTrack, TupletVelocitiesOutOfRangeBecomeZero) {
  auto track = MakeTrack();
  EXPECT_EQ(track->SetTuplet(0, 3, 1, Velocities({100, 200, -5, 77, 77, 77, 77, 77, 77})), 0);
  const TDrumHit& head = *track->Hits[0];
  EXPECT_EQ(head.NumHits, 3);
  EXPECT_EQ(head.PatternLength, 1);
  EXPECT_EQ(head.Velocities, Velocities({100, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The head on 5 has TupletStart -1 and holds all four velocities. Steps 6 and 7 are continuations
// of that 3-step span: each carries TupletStart 5, a single hit and all-zero velocities.
TEST(DrumTrack, ContinuationSlotsNameTheirHead) {
  auto track = MakeTrack();
  track->SetTuplet(5, 4, 3, Velocities({1, 2, 3, 4}));
  EXPECT_EQ(track->Hits[5]->TupletStart, -1);
  EXPECT_EQ(track->Hits[5]->Velocities, Velocities({1, 2, 3, 4}));
  for (int s : {6, 7}) {
    EXPECT_EQ(track->Hits[s]->TupletStart, 5);
    EXPECT_EQ(track->Hits[s]->NumHits, 1);
    EXPECT_EQ(track->Hits[s]->Velocities, TVelocities{});
  }
}

// The starting layout has tuplets on 0..1 and 6..9 and single hits on 3 and 12. Cutting to 8 steps
// drops the hit on 12 and the whole 6..9 tuplet, including its slots 6 and 7 that still lie below
// the new end.
TEST(DrumTrack, ResizingRemovesWholeTupletsAcrossTheNewEnd) {
  auto track = MakeTrack();
  track->SetTuplet(0, 2, 2, Velocities({5, 6}));
  track->SetSingleHit(3, 40);
  track->SetTuplet(6, 3, 4, Velocities({7, 8, 9}));
  track->SetSingleHit(12, 50);
  ASSERT_EQ(Layout(*track), "T-.s..T---..s...");

  EXPECT_EQ(track->SetStepCount(8), 0);
  EXPECT_EQ(Layout(*track), "T-.s....");
  EXPECT_EQ(CheckTrack(*track), "");

  // Growing again adds empty steps; the hits that survived keep their velocities, such as 40 on
  // step 3.
  EXPECT_EQ(track->SetStepCount(16), 0);
  EXPECT_EQ(Layout(*track), "T-.s............");
  EXPECT_EQ(track->Hits[3]->Velocities[0], 40);

  // 256 steps is accepted and 257 is refused above. A tuplet at 248 over 8 steps ends exactly on
  // step 255.
  EXPECT_EQ(track->SetStepCount(256), 0);
  EXPECT_EQ(track->SetTuplet(248, 9, 8, Velocities({1})), 0);
  EXPECT_EQ(CheckTrack(*track), "");
  // At zero steps, the Snapshot equals that of a default-constructed track, tuplet state and
  // instrument included.
  EXPECT_EQ(track->SetStepCount(0), 0);
  EXPECT_EQ(Snapshot(*track), Snapshot(TDrumTrack{}));
}

// ClearHits empties every step but keeps the 16-step length and the instrument pointer.
TEST(DrumTrack, ClearHitsKeepsLengthAndInstrument) {
  TDrumInstrument instrument;
  auto track = MakeTrack();
  track->Instrument = &instrument;
  track->SetTuplet(1, 2, 3, Velocities({1, 2}));
  track->SetSingleHit(15, 127);
  track->ClearHits();
  EXPECT_EQ(Layout(*track), "................");
  EXPECT_EQ(track->Instrument, &instrument);
}

TEST(DrumTrack, RemovingATupletStopsTheTupletClock) {
  auto track = MakeTrack();
  track->SetSingleHit(0, 100);
  track->SetTuplet(4, 3, 2, Velocities({1, 2, 3}));
  // These three fields are set by hand to fake the tuplet on 4..5 being heard part-way through.
  track->TupletPlaying = true;
  track->TupletHitIndex = 2;
  track->TupletStep = 4;

  track->ClearStep(0);  // a single hit: the tuplet may sound on
  EXPECT_TRUE(track->TupletPlaying);

  track->SetSingleHit(5, 90);  // replaces a continuation slot
  EXPECT_FALSE(track->TupletPlaying);
  EXPECT_EQ(track->TupletHitIndex, 0);
  EXPECT_EQ(track->TupletStep, 0);

  // ClearHits also resets the flag, even with no tuplet left to remove.
  track->TupletPlaying = true;
  track->ClearHits();
  EXPECT_FALSE(track->TupletPlaying);
}
