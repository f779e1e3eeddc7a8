// Where and how loud hits land in an exported file. A click sample (one full-scale spike) at the
// output's own rate makes every hit a single non-zero frame whose value is the hit's gain.
#include <gtest/gtest.h>

#include <cmath>

#include "ExportFixture.h"
#include "export/WavExporter.h"

using namespace export_test;

namespace {

constexpr int ClickFrames = 32;

double StepSeconds(int tempo, int beatType) {
  return (60000.0 / tempo) * (4.0 / beatType) / 1000.0;
}

float Gain(int velocity) {
  return static_cast<float>(velocity / 127.0L);
}

// A song with one instrument whose only sample is the click, written at `rate`.
struct TClickSong {
  explicit TClickSong(int rate = 44100) {
    WriteClick(Folder.File("click.wav"), rate, ClickFrames);
    AddInstrument(Song, "Click", Folder.File("click.wav"));
  }
  // Exports the whole song to Out() with the given choice-table rows; the export's result.
  int Export(int rateRow, int channelsRow, int bitsRow, int humanizing) {
    TWavExporter exporter(Song, Log);
    return exporter.ExportToWAV(Out(), rateRow, channelsRow, bitsRow, false, humanizing);
  }
  std::string Out() const { return Folder.File("click.Song.wav"); }

  TTempFolder Folder;
  TSong Song;
  TMemoryLog Log;
};

struct TFormatCase {
  int RateRow;
  int ChannelsRow;
  int BitsRow;
  int Rate;
  int Channels;
  bool Float;
};

class WavExporterFormat : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(WavExporterFormat, HitsLandOnTheirFramesWithTheGainOfTheirVelocity) {
  const TFormatCase format = GetParam();
  TClickSong click(format.Rate);
  // 130 bpm sixteenths: 115.38 ms steps, so most hits fall between frames and must round.
  TDrumPattern& pattern = AddPattern(click.Song, 130, 16, 4, 4, {0});
  pattern.SetTrackSingleHit(0, 3, 100);
  pattern.SetTrackTuplet(0, 8, 3, 2, {127, 64, 32});
  pattern.SetTrackSingleHit(0, 15, 1);
  click.Song.InsertSequenceEntry(0, 0, 1);

  const double step = StepSeconds(130, 16);
  struct THit {
    double Seconds;
    int Velocity;
  };
  const std::vector<THit> hits = {{3 * step, 100},
                                  {8 * step, 127},
                                  {8 * step + 2 * step / 3, 64},
                                  {8 * step + 4 * step / 3, 32},
                                  {15 * step, 1}};

  ASSERT_EQ(click.Export(format.RateRow, format.ChannelsRow, format.BitsRow, 0), 0);

  const TWavContent wav = ReadWav(click.Out());
  EXPECT_EQ(wav.Rate, format.Rate);
  EXPECT_EQ(wav.Channels, format.Channels);
  EXPECT_EQ(wav.Float, format.Float);
  const std::vector<TSpike> spikes = Spikes(wav);
  ASSERT_EQ(spikes.size(), hits.size());
  // 16-bit files hold the gain to within a step of 1/32768.
  const float tolerance = format.Float ? 1e-7f : 1.5f / 32768;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spikes[i].Frame, std::llround(hits[i].Seconds * format.Rate));
    EXPECT_NEAR(spikes[i].Value, Gain(hits[i].Velocity), tolerance);
    // Every channel carries the same spike.
    for (int c = 1; c < wav.Channels; ++c)
      EXPECT_EQ(wav.Samples[static_cast<std::size_t>(spikes[i].Frame * wav.Channels + c)],
                spikes[i].Value);
  }
  // The file ends when the last click has played out, not at the end of the pattern.
  EXPECT_EQ(wav.Frames(), spikes.back().Frame + ClickFrames);
}

INSTANTIATE_TEST_SUITE_P(
    RateChannelsBits, WavExporterFormat,
    ::testing::Values(TFormatCase{0, 0, 0, 44100, 1, false}, TFormatCase{0, 0, 1, 44100, 1, true},
                      TFormatCase{0, 1, 0, 44100, 2, false}, TFormatCase{0, 1, 1, 44100, 2, true},
                      TFormatCase{3, 0, 0, 96000, 1, false}, TFormatCase{3, 0, 1, 96000, 1, true},
                      TFormatCase{3, 1, 0, 96000, 2, false}, TFormatCase{3, 1, 1, 96000, 2, true}),
    [](const auto& info) {
      return std::to_string(info.param.Rate) + "Hz_" + std::to_string(info.param.Channels) + "ch_" +
             (info.param.Float ? "float" : "int16");
    });

// At 120 bpm a sixteenth lasts 5512.5 frames of 44.1 kHz: rounding every step on its own would
// lose half a frame per pass, 500 frames by pass 1000.
TEST(WavExporterTiming, LongSongsKeepToTheUnroundedStepGrid) {
  TClickSong click;
  TDrumPattern& pattern = AddPattern(click.Song, 120, 16, 1, 1, {0});
  pattern.SetTrackSingleHit(0, 0, 127);
  click.Song.InsertSequenceEntry(0, 0, 1001);

  ASSERT_EQ(click.Export(0, 0, 0, 0), 0);

  const std::vector<TSpike> spikes = Spikes(ReadWav(click.Out()));
  ASSERT_EQ(spikes.size(), 1001u);
  for (std::size_t pass = 0; pass < spikes.size(); ++pass) {
    const double exact = static_cast<double>(pass) * 5512.5;
    ASSERT_LE(std::abs(static_cast<double>(spikes[pass].Frame) - exact), 0.5) << "pass " << pass;
  }
}

// Tracks without an instrument still take their time, a pattern without tracks lasts its full
// length, and entries with no repeats take none.
TEST(WavExporterTiming, EveryPassAdvancesTheSongByItsLength) {
  TClickSong click;
  // A: two 125 ms steps; its last track has no instrument, but its hit still does not sound.
  TDrumPattern& a = AddPattern(click.Song, 120, 16, 1, 2, {0, -1});
  a.SetTrackSingleHit(0, 0, 127);
  a.SetTrackSingleHit(1, 1, 127);
  // B: no tracks, three 600 ms steps.
  AddPattern(click.Song, 100, 4, 3, 1, {});
  // C: would sound, but its entries play no pass.
  TDrumPattern& c = AddPattern(click.Song, 120, 16, 1, 1, {0});
  c.SetTrackSingleHit(0, 0, 127);
  click.Song.InsertSequenceEntry(0, 0, 1);
  click.Song.InsertSequenceEntry(1, 1, 1);
  click.Song.InsertSequenceEntry(2, 2, 0);
  click.Song.InsertSequenceEntry(3, 2, 1);
  click.Song.Sequence[3].Repeats = -2;
  click.Song.InsertSequenceEntry(4, 0, 2);

  ASSERT_EQ(click.Export(0, 0, 1, 0), 0);

  const double aLength = 2 * StepSeconds(120, 16);
  const double bLength = 3 * StepSeconds(100, 4);
  const std::vector<TSpike> spikes = Spikes(ReadWav(click.Out()));
  ASSERT_EQ(spikes.size(), 3u);
  EXPECT_EQ(spikes[0].Frame, 0);
  EXPECT_EQ(spikes[1].Frame, std::llround((aLength + bLength) * 44100));
  EXPECT_EQ(spikes[2].Frame, std::llround((2 * aLength + bLength) * 44100));
}

// "Dilettante" moves every step by 1 to 20 ms either way, and the moves add up along the track.
TEST(WavExporterTiming, HumanizingIsARandomWalkOfBoundedSteps) {
  TClickSong click;
  TDrumPattern& pattern = AddPattern(click.Song, 60, 16, 4, 4, {0});
  for (int s = 0; s < 16; ++s) pattern.SetTrackSingleHit(0, s, 127);
  click.Song.InsertSequenceEntry(0, 0, 4);

  ASSERT_EQ(click.Export(0, 0, 1, 4), 0);
  EXPECT_EQ(click.Log.Lines[2], "Humanizing level: Dilettante");

  const std::vector<TSpike> spikes = Spikes(ReadWav(click.Out()));
  ASSERT_EQ(spikes.size(), 64u);
  EXPECT_EQ(spikes[0].Frame, 0);
  const double step = StepSeconds(60, 16) * 44100;
  const double ms = 44.1;
  double farthest = 0;
  for (std::size_t i = 1; i < spikes.size(); ++i) {
    // Each interval is a step plus a deviation of 1..20 ms (give or take a frame of rounding),
    // also across the passes.
    const double deviation = static_cast<double>(spikes[i].Frame - spikes[i - 1].Frame) - step;
    EXPECT_GE(std::abs(deviation), 1 * ms - 1) << i;
    EXPECT_LE(std::abs(deviation), 20 * ms + 1) << i;
    farthest = std::max(farthest, std::abs(static_cast<double>(spikes[i].Frame) - i * step));
  }
  // Deviations that did not add up would stay within 20 ms of the grid; a walk of 63 such steps
  // leaves that band all but surely (the chance it stays inside is below 1e-9).
  EXPECT_GT(farthest, 20 * ms + 1);
}

// Nine hits in a 30 ms step are 3.3 ms apart, less than a 20 ms deviation: the advances stop at
// zero, so no hit moves before its step or its pass and every one is still written.
TEST(WavExporterTiming, DenseTupletsUnderHeavyHumanizingKeepEveryHit) {
  TClickSong click;
  TDrumPattern& pattern = AddPattern(click.Song, 500, 16, 1, 1, {0});
  pattern.SetTrackTuplet(0, 0, 9, 1, {10, 10, 10, 10, 10, 10, 10, 10, 10});
  click.Song.InsertSequenceEntry(0, 0, 50);

  ASSERT_EQ(click.Export(0, 0, 1, 4), 0);

  const std::vector<TSpike> spikes = Spikes(ReadWav(click.Out()));
  ASSERT_FALSE(spikes.empty());
  EXPECT_EQ(spikes[0].Frame, 0);
  double total = 0;
  for (const TSpike& spike : spikes) total += spike.Value;
  EXPECT_NEAR(total, 9 * 50 * Gain(10), 1e-4);
}

}  // namespace

namespace {

TEST(WavExporterSinglePattern, RendersOnePatternItsPassesInsteadOfTheSong) {
  TClickSong click;
  TDrumPattern& first = AddPattern(click.Song, 120, 16, 4, 4, {0});
  first.SetTrackSingleHit(0, 0, 127);
  TDrumPattern& second = AddPattern(click.Song, 150, 8, 3, 1, {0});
  second.SetTrackSingleHit(0, 1, 64);
  click.Song.InsertSequenceEntry(0, 0, 4);

  TWavExporter exporter(click.Song, click.Log);
  exporter.SetSinglePattern(1, 3);
  ASSERT_EQ(exporter.ExportToWAV(click.Out(), 0, 1, 1, false, 0), 0);

  const std::vector<TSpike> spikes = Spikes(ReadWav(click.Out()));
  const double step = StepSeconds(150, 8);
  ASSERT_EQ(spikes.size(), 3u);
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(spikes[static_cast<std::size_t>(pass)].Frame,
              std::llround((pass * 3 + 1) * step * 44100));
    EXPECT_FLOAT_EQ(spikes[static_cast<std::size_t>(pass)].Value, Gain(64));
  }
  EXPECT_EQ(click.Log.Lines[3], "Song total playtime: 0:00:02");  // not the song's 0:00:08
}

}  // namespace
