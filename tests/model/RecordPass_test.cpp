#include "model/RecordPass.h"

#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "PlaybackTestSupport.h"
#include "model/Song.h"

namespace {

// A song of three instruments and one pattern: track 0 plays instrument 0, with a single hit at
// step 4 and a triplet over steps 8-9.
class RecordPassTest : public ::testing::Test {
 protected:
  RecordPassTest() {
    for (int i = 0; i < 3; ++i) song.AddInstrument();
    song.AddPattern();
    pattern().AddTrack(0);
    pattern().Tracks[0]->Instrument = song.Instruments[0];
    pattern().SetTrackSingleHit(0, 4, 50);
    pattern().SetTrackTuplet(0, 8, 3, 2, Velocities({60, 61, 62}));
  }
  TDrumPattern& pattern() { return *song.Patterns[0]; }
  const TDrumHit& hit(int track, int step) { return *pattern().Tracks[track]->Hits[step]; }
  // Ends the pass, then takes it back whole (to `before`) and puts it back whole.
  void ExpectUndoneAndRedoneWhole(TRecordPass& pass, const std::string& before) {
    pass.Finish(song);
    const std::string after = Snapshot(pattern(), &song);
    pass.Revert(song);
    EXPECT_EQ(Snapshot(pattern(), &song), before);
    pass.Reapply(song);
    EXPECT_EQ(Snapshot(pattern(), &song), after);
  }

  TSong song;
};

using TResult = TRecordPass::TResult;

// Empty steps get single hits; a hit already there takes the new velocity; a tuplet stays whole
// and its sub-hit nearest to the note takes it. Revert and Reapply give exactly the pattern
// before and after the pass.
TEST_F(RecordPassTest, PlacesHitsReplacesVelocitiesAndKeepsTupletsWhole) {
  const std::string before = Snapshot(pattern(), &song);
  TRecordPass pass(0);
  struct TCase {
    int Step;
    double Offset;
    int Velocity;
  };
  // The triplet's sub-hits sound at steps 8, 8.67 and 9.33.
  const TCase cases[] = {{0, 0.0, 100}, {4, 0.1, 90}, {9, 0.2, 127}, {8, -0.3, 20}, {9, -0.4, 77}};
  for (const TCase& c : cases) {
    EXPECT_EQ(pass.Place(song, *song.Instruments[0], c.Step, c.Offset, c.Velocity),
              TResult::Placed);
  }
  EXPECT_EQ(pass.Notes(), 5);
  EXPECT_EQ(Layout(*pattern().Tracks[0]), "s...s...T-......");
  EXPECT_EQ(hit(0, 0).Velocities[0], 100);
  EXPECT_EQ(hit(0, 4).Velocities[0], 90);
  EXPECT_EQ(hit(0, 8).Velocities, Velocities({20, 77, 127}));
  EXPECT_EQ(CheckPattern(pattern()), "");

  ExpectUndoneAndRedoneWhole(pass, before);
}

// An instrument without a track gets one at the bottom (once); with every track taken the note
// is refused and nothing changes.
TEST_F(RecordPassTest, AddsATrackWhenOneIsFree) {
  const std::string before = Snapshot(pattern(), &song);
  TRecordPass pass(0);
  EXPECT_EQ(pass.Place(song, *song.Instruments[1], 2, 0.0, 64), TResult::AddedTrack);
  EXPECT_EQ(pass.Place(song, *song.Instruments[1], 6, 0.0, 65), TResult::Placed);
  ASSERT_EQ(pattern().TrackCount, 2);
  EXPECT_EQ(pattern().Tracks[1]->Instrument, song.Instruments[1]);
  EXPECT_EQ(Layout(*pattern().Tracks[1]), "..s...s.........");
  EXPECT_EQ(hit(1, 6).Velocities[0], 65);
  ExpectUndoneAndRedoneWhole(pass, before);
}

TEST_F(RecordPassTest, NoFreeTrackChangesNothing) {
  while (pattern().TrackCount < TDrumPattern::MaxTracks) pattern().AddTrack(pattern().TrackCount);
  const std::string before = Snapshot(pattern(), &song);
  TRecordPass pass(0);
  EXPECT_EQ(pass.Place(song, *song.Instruments[2], 3, 0.0, 64), TResult::NoFreeTrack);
  EXPECT_EQ(pass.Place(song, *song.Instruments[0], 99, 0.0, 64), TResult::Refused);
  EXPECT_EQ(pass.Place(song, *song.Instruments[0], 3, 0.0, 0), TResult::Refused);
  EXPECT_TRUE(pass.Empty());
  EXPECT_EQ(Snapshot(pattern(), &song), before);
}

// While the pattern loops, a note of an instrument without a track adds one, and the running
// clock plays it from its next pass.
TEST_F(RecordPassTest, ThePlayingClockPlaysWhatWasRecorded) {
  pattern().SetTempo(TDrumPattern::MaxTempo);
  THitRecorder hits;
  pattern().StartClock(0, false);
  TRecordPass pass(0);
  EXPECT_EQ(pass.Place(song, *song.Instruments[2], 0, 0.0, 99), TResult::AddedTrack);
  EXPECT_EQ(pass.Place(song, *song.Instruments[0], 2, 0.0, 98), TResult::Placed);
  bool heard = false;
  for (std::size_t count = 1; !heard && hits.WaitForCount(count); ++count) {
    const TRecordedHit last = hits.Recorded()[count - 1];
    heard = last.Instrument == song.Instruments[2] && last.Velocity == 99;
  }
  pattern().StopClock();
  EXPECT_TRUE(heard);
  EXPECT_EQ(CheckPattern(pattern()), "");
}

}  // namespace
