// The step clock and the tuplet clock: what sounds, in which order, and exactly when (the due
// time every hit carries). Periods of 100 ms and more are used where exact due times are
// checked: the timer skips a tick only when it wakes a whole period late.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ModelFixture.h"
#include "PlaybackTestSupport.h"
#include "model/Song.h"

namespace {

struct PlaybackClock : ::testing::Test {
  THitRecorder recorder;
  TEventLog log;
  TSong song;

  TDrumPattern& Pattern(int index = 0) { return *song.Patterns[index]; }
  std::vector<std::string> StepEvents(int from, int to, int last) {
    std::vector<std::string> events;
    for (int s = from; s <= to; ++s) events.push_back("step " + std::to_string(s));
    events.push_back("step " + std::to_string(last));
    return events;
  }
};

}  // namespace

TEST(PlaybackPeriods, RoundHalvesToEven) {
  struct Case {
    int tempo, beatType, period;
  };
  for (const Case& c : std::vector<Case>{{120, 16, 125},
                                         {240, 16, 62},
                                         {400, 16, 38},
                                         {500, 16, 30},
                                         {1, 1, 240000},
                                         {90, 16, 167},
                                         {7, 4, 8571},
                                         {160, 16, 94}}) {
    SCOPED_TRACE(std::to_string(c.tempo) + "/" + std::to_string(c.beatType));
    EXPECT_EQ(TDrumPattern::ClockPeriodFor(c.tempo, c.beatType), c.period);
  }

  struct TupletCase {
    int period, length, hits, expected;
  };
  for (const TupletCase& c : std::vector<TupletCase>{{125, 1, 3, 42},
                                                     {125, 1, 2, 62},
                                                     {125, 2, 3, 83},
                                                     {30, 1, 9, 3},
                                                     {30, 1, 4, 8},
                                                     {62, 1, 4, 16},
                                                     {38, 3, 4, 28},
                                                     {240000, 8, 9, 213333}}) {
    SCOPED_TRACE(std::to_string(c.period) + " x " + std::to_string(c.length) + " / " +
                 std::to_string(c.hits));
    EXPECT_EQ(TDrumTrack::TupletPeriod(c.period, c.length, c.hits), c.expected);
  }
}

TEST_F(PlaybackClock, OnePassPlaysEveryStepThenFinishesInAnExtraTick) {
  BuildSong(song, 1, 16, 500);  // 30 ms steps
  // A second track whose instrument was deleted: it plays nothing, the first plays on.
  song.AddInstrument();
  Pattern().AddTrack(1);
  Pattern().Tracks[1]->Instrument = song.Instruments[1];
  for (int s = 0; s < 16; ++s) Pattern().SetTrackSingleHit(1, s, 100);
  ASSERT_TRUE(song.DeleteInstrument(1));
  LogPatternEvents(Pattern(), log);
  LogSongEvents(song, log);

  song.PlayPattern(0, false);
  ASSERT_TRUE(log.WaitFor("stop"));

  std::vector<std::string> expected{"start"};
  for (const std::string& e : StepEvents(0, 15, 0)) expected.push_back(e);
  expected.push_back("stop");
  EXPECT_EQ(log.All(), expected);

  const std::vector<TRecordedHit> hits = recorder.Recorded();
  ASSERT_EQ(hits.size(), 16u);
  for (int s = 0; s < 16; ++s) {
    EXPECT_EQ(hits[s].Instrument, song.Instruments[0]);
    EXPECT_EQ(hits[s].Velocity, 10 + s);
    // On the 30 ms grid of the first step (a tick may slip to a later slot on a busy machine,
    // never off the grid).
    const double ms = MsBetween(hits[0].Due, hits[s].Due);
    EXPECT_EQ(ms, 30.0 * static_cast<long long>(ms / 30.0 + 0.5)) << "step " << s;
  }
  EXPECT_FALSE(song.Playing);
  EXPECT_FALSE(Pattern().IsPlaying());
  EXPECT_EQ(Pattern().Position, 0);
  EXPECT_EQ(Pattern().RepeatsPlayed, 0);
}

TEST_F(PlaybackClock, ResumeContinuesAtPositionAndCountsOnePassFromThere) {
  BuildSong(song, 1, 16, 500);
  Pattern().SetPosition(5);
  LogPatternEvents(Pattern(), log);
  LogSongEvents(song, log);

  song.PlayPattern(0, true);
  ASSERT_TRUE(log.WaitFor("stop"));

  std::vector<std::string> expected{"start"};
  for (const std::string& e : StepEvents(5, 15, 0)) expected.push_back(e);
  expected.push_back("stop");
  EXPECT_EQ(log.All(), expected);
  std::vector<int> velocities;
  for (int s = 5; s < 16; ++s) velocities.push_back(10 + s);
  EXPECT_EQ(recorder.Velocities(), velocities);
}

TEST_F(PlaybackClock, LoopedPatternPlaysUntilStopped) {
  BuildSong(song, 1, 4, 500);
  song.SetLooped(true);
  LogSongEvents(song, log);

  song.PlayPattern(0, false);
  ASSERT_TRUE(recorder.WaitForCount(11));  // well into the third pass
  EXPECT_TRUE(song.Playing);
  song.Stop();

  EXPECT_FALSE(song.Playing);
  EXPECT_FALSE(Pattern().IsPlaying());
  EXPECT_EQ(log.All(), (std::vector<std::string>{"start", "stop"}));
  const std::vector<int> velocities = recorder.Velocities();
  for (std::size_t i = 0; i < velocities.size(); ++i)
    EXPECT_EQ(velocities[i], 10 + static_cast<int>(i % 4)) << "hit " << i;
  // Stop has returned: nothing plays any more, however long we look (a correct clock gives
  // nothing to wait for, so this short look cannot fail spuriously).
  const std::size_t count = velocities.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(recorder.Recorded().size(), count);
}

TEST_F(PlaybackClock, TupletHitsFollowTheStepAtTheTupletPeriod) {
  // Tempo 48: 312.5 ms steps run at 312 ms. 3 hits in one step are 104 ms apart; 5 hits over
  // two steps 124.8 -> 125 ms apart.
  BuildSong(song, 1, 4, 48);
  TDrumPattern& pattern = Pattern();
  pattern.SetTrackTuplet(0, 0, 3, 1, Velocities({101, 102, 103}));
  pattern.SetTrackTuplet(0, 1, 5, 2, Velocities({111, 112, 113, 114, 115}));  // steps 1 and 2
  pattern.SetTrackSingleHit(0, 3, 120);
  LogSongEvents(song, log);

  song.PlayPattern(0, false);
  ASSERT_TRUE(log.WaitFor("stop"));

  const std::vector<TRecordedHit> hits = recorder.Recorded();
  ASSERT_EQ(recorder.Velocities(), (std::vector<int>{101, 102, 103, 111, 112, 113, 114, 115, 120}));
  const std::vector<double> expectedMs{0, 104, 208, 312, 437, 562, 687, 812, 936};
  for (std::size_t i = 0; i < hits.size(); ++i)
    EXPECT_EQ(MsBetween(hits[0].Due, hits[i].Due), expectedMs[i]) << "hit " << i;
  EXPECT_FALSE(pattern.IsPlaying());
}

TEST_F(PlaybackClock, ATupletStartingWhileTheTracksLastStillSoundsIsDropped) {
  BuildSong(song, 1, 4, 24);  // 625 ms steps
  TDrumTrack& track = *Pattern().Tracks[0];
  track.SetTuplet(0, 2, 1, Velocities({70, 71}));
  track.SetTuplet(1, 3, 1, Velocities({80, 81, 82}));

  track.StartTuplet(0, 24, 16);  // sub-hit 0 now, sub-hit 1 in 312 ms
  track.StartTuplet(1, 24, 16);  // the first still sounds: dropped
  ASSERT_TRUE(recorder.WaitForCount(2));
  track.StopTuplet();  // returns once the last tick (which stopped the clock itself) is done
  EXPECT_FALSE(track.TupletPlaying);
  EXPECT_EQ(recorder.Velocities(), (std::vector<int>{70, 71}));
  EXPECT_EQ(MsBetween(recorder.Recorded()[0].Due, recorder.Recorded()[1].Due), 312.0);

  // Once it has ended the track plays the next tuplet.
  track.StartTuplet(1, 24, 16);
  ASSERT_TRUE(recorder.WaitForCount(5));
  EXPECT_EQ(recorder.Velocities(), (std::vector<int>{70, 71, 80, 81, 82}));
}

TEST_F(PlaybackClock, TempoChangeRestartsAtPositionWithTheNewPeriod) {
  BuildSong(song, 1, 8, 100);  // 150 ms steps
  song.SetLooped(true);
  song.PlayPattern(0, false);
  ASSERT_TRUE(recorder.WaitForCount(3));
  Pattern().SetTempo(150);  // 100 ms steps
  const std::size_t restartedBy = recorder.Recorded().size();
  ASSERT_TRUE(recorder.WaitForCount(restartedBy + 4));
  song.Stop();

  const std::vector<TRecordedHit> hits = recorder.Recorded();
  // No step is repeated or skipped by the restart.
  for (std::size_t i = 0; i < hits.size(); ++i)
    EXPECT_EQ(hits[i].Velocity, 10 + static_cast<int>(i % 8)) << "hit " << i;
  // The old grid, then the restart (sooner than the next old step), then the new grid from it.
  std::size_t restart = 1;
  while (restart < hits.size() && MsBetween(hits[restart - 1].Due, hits[restart].Due) == 150.0)
    ++restart;
  ASSERT_LT(restart, hits.size());
  ASSERT_LE(restart, restartedBy);
  EXPECT_LT(MsBetween(hits[restart - 1].Due, hits[restart].Due), 150.0);
  for (std::size_t i = restart; i < hits.size(); ++i)
    EXPECT_EQ(MsBetween(hits[restart].Due, hits[i].Due), 100.0 * (i - restart)) << "hit " << i;
}

TEST_F(PlaybackClock, RestartInTheFinishingSlotStillFinishes) {
  // Stopping a one-pass run after its last step and restarting it (a tempo change, or resuming)
  // must not count past the single pass and play forever.
  BuildSong(song, 1, 2, 50);  // 300 ms steps
  LogSongEvents(song, log);
  song.PlayPattern(0, false);
  ASSERT_TRUE(recorder.WaitForCount(2));  // the last step sounds; the finishing slot follows
  Pattern().SetTempo(30);
  ASSERT_TRUE(log.WaitFor("stop"));
  EXPECT_EQ(recorder.Velocities(), (std::vector<int>{10, 11}));
  EXPECT_FALSE(Pattern().IsPlaying());

  recorder.Reset();
  log.Reset();
  Pattern().SetTempo(50);
  song.PlayPattern(0, false);
  ASSERT_TRUE(recorder.WaitForCount(2));
  song.Stop();  // in the finishing slot: the pass is complete
  song.PlayPattern(0, true);
  ASSERT_TRUE(log.WaitForCount(4));
  EXPECT_EQ(log.All(), (std::vector<std::string>{"start", "stop", "start", "stop"}));
  // The resume played one more pass from step 0, then ended by itself.
  EXPECT_EQ(recorder.Velocities(), (std::vector<int>{10, 11, 10, 11}));
}

TEST_F(PlaybackClock, StopDoesNotWaitForTheNextTickOfALongPeriod) {
  BuildSong(song, 1, 4, 1);
  Pattern().SetBeatType(1);  // 240 s steps
  song.PlayPattern(0, false);
  ASSERT_EQ(recorder.Velocities(), (std::vector<int>{10}));  // the first step sounds at once
  auto stopped = std::async(std::launch::async, [this] { song.Stop(); });
  ASSERT_EQ(stopped.wait_for(PlaybackTimeout), std::future_status::ready);
  EXPECT_FALSE(Pattern().IsPlaying());
}
