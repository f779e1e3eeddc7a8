// The song transport: the sequence with its repeats, the gapless advance, resuming, endless
// entries, and stopping from inside event handlers on either thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PlaybackTestSupport.h"
#include "model/Song.h"

namespace {

struct PlaybackSong : ::testing::Test {
  THitRecorder recorder;
  TEventLog log;
  TSong song;

  bool AnyClockRuns() {
    for (const auto& pattern : song.Patterns)
      if (pattern->IsPlaying()) return true;
    return false;
  }
};

}  // namespace

TEST_F(PlaybackSong, EntriesPlayTheirRepeatsAndTheNextStartsOneOldPeriodAfterTheLastStep) {
  BuildSong(song, 2, 2, 100);  // A and B, two steps each
  song.Patterns[1]->SetTempo(150);
  song.InsertSequenceEntry(0, 0, 2);  // A (150 ms steps) x 2
  song.InsertSequenceEntry(1, 1, 1);  // B (100 ms steps) x 1
  LogSongEvents(song, log);

  song.PlaySong(false);
  ASSERT_TRUE(log.WaitFor("stop"));

  EXPECT_EQ(log.All(), (std::vector<std::string>{"start", "seq 0", "seq 1", "seq 0", "stop"}));
  const std::vector<TRecordedHit> hits = recorder.Recorded();
  ASSERT_EQ(recorder.Velocities(), (std::vector<int>{10, 11, 10, 11, 20, 21}));
  // B's first step takes A's finishing slot: one A period after A's last step.
  const std::vector<double> expectedMs{0, 150, 300, 450, 600, 700};
  for (std::size_t i = 0; i < hits.size(); ++i)
    EXPECT_EQ(MsBetween(hits[0].Due, hits[i].Due), expectedMs[i]) << "hit " << i;
  EXPECT_EQ(song.SequencePosition, 0);
  EXPECT_FALSE(song.Playing);
  EXPECT_FALSE(song.SongMode);
  EXPECT_FALSE(AnyClockRuns());
}

TEST_F(PlaybackSong, ResumeRestartsTheCurrentEntryAndZeroRepeatsPlayEndlessly) {
  BuildSong(song, 2, 3, 500);  // 30 ms steps
  song.InsertSequenceEntry(0, 0, 1);
  song.InsertSequenceEntry(1, 1, 0);  // B endlessly
  LogSongEvents(song, log);

  song.PlaySong(false);
  ASSERT_TRUE(recorder.WaitForCount(3 + 10));  // A once, then B well into its fourth pass
  EXPECT_TRUE(song.Playing);
  song.Stop();
  EXPECT_EQ(song.SequencePosition, 1);
  const std::vector<int> velocities = recorder.Velocities();
  for (std::size_t i = 3; i < velocities.size(); ++i)
    EXPECT_EQ(velocities[i], 20 + static_cast<int>((i - 3) % 3)) << "hit " << i;

  song.Patterns[1]->SetPosition(2);  // a resumed song ignores where the entry's pattern stood
  recorder.Reset();
  log.Reset();
  song.PlaySong(true);
  ASSERT_TRUE(recorder.WaitForCount(2));
  song.Stop();
  EXPECT_EQ(log.All(), (std::vector<std::string>{"start", "seq 1", "stop"}));
  EXPECT_EQ(recorder.Velocities()[0], 20);
  EXPECT_EQ(recorder.Velocities()[1], 21);
  EXPECT_FALSE(AnyClockRuns());
}

TEST_F(PlaybackSong, HandlersMayStopPlaybackFromAnyEvent) {
  struct Case {
    const char* Name;
    std::vector<int> Hits;  // what sounds before the stop takes effect
    std::function<void(PlaybackSong&)> Arrange;
  };
  const std::vector<Case> cases{
      {"OnPlaybackStart (calling thread)",
       {},
       [](PlaybackSong& t) { t.song.OnPlaybackStart.Set([](TSong& s) { s.Stop(); }); }},
      {"OnStep of the first tick (calling thread)",
       {},
       [](PlaybackSong& t) {
         t.song.Patterns[0]->OnStep.Set([&t](TDrumPattern&) { t.song.Stop(); });
       }},
      {"OnStep of a later tick (timer thread)",
       {10, 11, 12},
       [](PlaybackSong& t) {
         t.song.Patterns[0]->OnStep.Set([&t](TDrumPattern& p) {
           if (p.Position == 3) t.song.Stop();
         });
       }},
      {"OnSequencePositionChange in the advance",
       {10, 11, 12, 13},
       [](PlaybackSong& t) {
         t.song.OnSequencePositionChange.Set([](TSong& s) {
           if (s.SequencePosition == 1) s.Stop();
         });
       }},
      {"OnPlaybackStop at the natural end",
       {10, 11, 12, 13, 20, 21, 22, 23},
       [](PlaybackSong& t) {
         t.song.OnPlaybackStop.Set([&t](TSong& s) {
           s.Stop();
           t.log.Add("stop");
         });
       }},
  };
  BuildSong(song, 2, 4, 500);
  song.InsertSequenceEntry(0, 0, 1);
  song.InsertSequenceEntry(1, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    recorder.Reset();
    log.Reset();
    song.OnPlaybackStart.Clear();
    song.OnSequencePositionChange.Clear();
    song.OnPlaybackStop.Set([this](TSong&) { log.Add("stop"); });
    song.Patterns[0]->OnStep.Clear();
    c.Arrange(*this);

    song.PlaySong(false);
    ASSERT_TRUE(log.WaitFor("stop"));
    song.Stop();  // waits for a stop still finishing on the timer thread; then nothing to do
    EXPECT_FALSE(song.Playing);
    EXPECT_FALSE(AnyClockRuns());
    EXPECT_EQ(log.All(), std::vector<std::string>{"stop"});
    EXPECT_EQ(recorder.Velocities(), c.Hits);
  }
}
