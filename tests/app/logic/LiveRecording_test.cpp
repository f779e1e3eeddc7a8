// Recording from the MIDI input without a window: notes placed on the clock's time line, a
// pass kept as one undo step, a full pattern told once, and the metronome kept out of exports.
#include "app/logic/LiveRecording.h"

#include <gtest/gtest.h>

#include <chrono>

#include "LogicFixture.h"
#include "audio/Metronome.h"
#include "engine/AudioEngine.h"
#include "model/Song.h"
#include "settings/Settings.h"

using namespace logic_test;
using namespace std::chrono_literals;

namespace {

class LiveRecordingTest : public TLogicTest {
 protected:
  void SetUp() override {
    TLogicTest::SetUp();
    for (int i = 0; i < 3; ++i) Song().AddInstrument();
    Pattern().Tracks[0]->Instrument = Song().Instruments[0];
    Logic->SongChangedOutsideUndo();
  }
  TDrumPattern& Pattern() { return *Song().Patterns[0]; }
  const TDrumInstrument& Instrument(int i) { return *Song().Instruments[i]; }
  // The moment step `step` of the first pass was due (the clock reported step 0 at T0).
  TClockTime Due(double step) const {
    return T0 + std::chrono::duration_cast<TClock::duration>(
                    step * std::chrono::duration<double, std::milli>(Pattern125()));
  }
  static double Pattern125() { return 125.0; }  // a new pattern's step: 120 bpm, sixteenths

  TMetronome Click;
  const TClockTime T0 = TClock::now();
  static constexpr TClock::duration Latency = 40ms;
};

TEST_F(LiveRecordingTest, APassIsOneUndoStep) {
  const std::vector<std::uint8_t> before = SongBytes();
  const int undoSteps = Logic->UndoStack().count();
  TLiveRecording live(*Logic, Click);
  live.Begin(0, false);
  live.Tick(Pattern(), 0, T0);
  // Arrivals heard (latency later) near steps 0, 4.3, 7.6 (-> 8) and, for an instrument with
  // no track, 15.7 (-> step 0 of the next pass).
  EXPECT_EQ(live.Note(Instrument(0), 100, Due(0.1)), "");
  EXPECT_EQ(live.Note(Instrument(0), 90, Due(4.3)), "");
  EXPECT_EQ(live.Note(Instrument(0), 80, Due(7.6)), "");
  EXPECT_EQ(live.Note(Instrument(1), 70, Due(15.7)), "");
  EXPECT_EQ(Logic->UndoStack().count(), undoSteps) << "kept only when the pass ends";
  live.End();
  EXPECT_FALSE(live.Recording());
  ASSERT_EQ(Logic->UndoStack().count(), undoSteps + 1);
  EXPECT_EQ(Logic->UndoStack().undoText(), "Record from MIDI");

  ASSERT_EQ(Pattern().TrackCount, 2);
  const std::vector<std::pair<int, int>> track0{{0, 100}, {4, 90}, {8, 80}};
  for (const auto& [step, velocity] : track0) {
    ASSERT_NE(Pattern().Tracks[0]->Hits[step], nullptr) << step;
    EXPECT_EQ(Pattern().Tracks[0]->Hits[step]->Velocities[0], velocity) << step;
  }
  EXPECT_EQ(Pattern().Tracks[1]->Instrument, Song().Instruments[1]);
  ASSERT_NE(Pattern().Tracks[1]->Hits[0], nullptr);
  EXPECT_EQ(Pattern().Tracks[1]->Hits[0]->Velocities[0], 70);
  const std::vector<std::uint8_t> after = SongBytes();

  Logic->UndoEdit();
  EXPECT_EQ(SongBytes(), before);
  Logic->RedoEdit();
  EXPECT_EQ(SongBytes(), after);
}

TEST_F(LiveRecordingTest, AFullPatternIsToldOncePerPass) {
  while (Pattern().TrackCount < TDrumPattern::MaxTracks) Pattern().AddTrack(Pattern().TrackCount);
  Logic->SongChangedOutsideUndo();
  TLiveRecording live(*Logic, Click);
  for (int pass = 0; pass < 2; ++pass) {
    live.Begin(0, false);
    live.Tick(Pattern(), 0, T0);
    EXPECT_EQ(live.Note(Instrument(2), 64, Due(1)), "No free track for " + Instrument(2).Name);
    EXPECT_EQ(live.Note(Instrument(2), 64, Due(2)), "");
    live.End();
  }
  EXPECT_EQ(Logic->UndoStack().count(), 0) << "a pass that placed nothing leaves no step";
}

// Notes before the clock reported a step, or with no pass running, place nothing.
TEST_F(LiveRecordingTest, NothingIsPlacedOutsideAPass) {
  Song().AddPattern();
  const std::vector<std::uint8_t> before = SongBytes();
  TLiveRecording live(*Logic, Click);
  EXPECT_EQ(live.Note(Instrument(0), 100, T0), "");
  live.Begin(0, false);
  EXPECT_EQ(live.Note(Instrument(0), 100, T0), "");
  // Another pattern's ticks are not the recorded pattern's time line.
  live.Tick(*Song().Patterns[1], 0, T0);
  EXPECT_EQ(live.Note(Instrument(0), 100, T0), "");
  live.End();
  EXPECT_EQ(SongBytes(), before);
}

// The click comes from the live step clock only: an export with the metronome on is the same
// file as one with it off.
TEST_F(LiveRecordingTest, ExportsNeverHoldTheClick) {
  const bool wasOpen = TAudioEngine::Instance().IsOpen();
  if (!wasOpen) {
    ASSERT_TRUE(TAudioEngine::Instance().Init("null"));
  }
  WriteClick(Path("click.wav"));
  ASSERT_EQ(Song().Instruments[0]->LoadSample(0, Path("click.wav")), 0);
  Song().Instruments[0]->SetMIDINote(36);
  for (int step : {0, 4, 6, 12}) Pattern().SetTrackSingleHit(0, step, 100);
  Logic->SongChangedOutsideUndo();
  TLiveRecording live(*Logic, Click);
  ASSERT_TRUE(Click.Load());
  // Ticks reach the recording as they do in the window.
  Pattern().OnTick.Set(
      [&live](TDrumPattern& pattern, int step, TClockTime due) { live.Tick(pattern, step, due); });
  std::vector<std::uint8_t> wav[2];
  std::vector<std::uint8_t> midi[2];
  for (const bool on : {false, true}) {
    Click.SetOn(on);
    Files.Answers.push_back(Path(on ? "on.wav" : "off.wav"));
    ASSERT_TRUE(Logic->ExportSongToWAV());
    Files.Answers.push_back(Path(on ? "on.mid" : "off.mid"));
    ASSERT_TRUE(Logic->ExportSongToMIDI());
    wav[on] = ReadBytes(Path(on ? "on.wav" : "off.wav"));
    midi[on] = ReadBytes(Path(on ? "on.mid" : "off.mid"));
  }
  Pattern().OnTick.Clear();
  ASSERT_GT(wav[0].size(), 44u);
  EXPECT_EQ(wav[1], wav[0]);
  ASSERT_FALSE(midi[0].empty());
  EXPECT_EQ(midi[1], midi[0]);
  if (!wasOpen) TAudioEngine::Instance().Free();
}

}  // namespace
