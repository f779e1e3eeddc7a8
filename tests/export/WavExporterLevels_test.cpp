// The levels an export reports (peak per channel, clipped samples) and normalizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ExportFixture.h"
#include "engine/WavWriter.h"
#include "export/WavExporter.h"

using namespace export_test;
namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

// A float WAV of `frames` frames, every one `frame` (one value per channel).
void WriteConstant(const std::string& path, const std::vector<float>& frame, TFrame frames) {
  std::vector<float> samples;
  for (TFrame f = 0; f < frames; ++f) samples.insert(samples.end(), frame.begin(), frame.end());
  TWavWriter writer;
  ASSERT_TRUE(writer.Open(path, 44100, static_cast<int>(frame.size()), TSampleFormat::Float32));
  ASSERT_TRUE(writer.Write(samples.data(), frames));
  ASSERT_TRUE(writer.Close());
}

float FilePeak(const TWavContent& wav) {
  float peak = 0.0f;
  for (float v : wav.Samples) peak = std::max(peak, std::fabs(v));
  return peak;
}

// Samples of a 16-bit file at a limit of the format (the writer clips to them).
long AtLimit(const TWavContent& wav) {
  return std::count_if(wav.Samples.begin(), wav.Samples.end(),
                       [](float v) { return v >= 32767.0f / 32768.0f || v <= -1.0f; });
}

double Db(float level) {
  return 20.0 * std::log10(static_cast<double>(level));
}

// Two instruments, each a 100-frame stereo pulse of (`left`, `right`). Both sound together on
// the first step, so their sum is the mix's peak; the first one sounds alone on step 8.
class WavExporterLevels : public ::testing::Test {
 protected:
  void Build(float left, float right) {
    WriteConstant(Folder.File("a.wav"), {left, right}, 100);
    WriteConstant(Folder.File("b.wav"), {left, right}, 100);
    AddInstrument(Song, "A", Folder.File("a.wav"));
    AddInstrument(Song, "B", Folder.File("b.wav"));
    TDrumPattern& pattern = AddPattern(Song, 120, 16, 4, 4, {0, 1});
    pattern.SetTrackSingleHit(0, 0, 127);
    pattern.SetTrackSingleHit(1, 0, 127);
    pattern.SetTrackSingleHit(0, 8, 127);
    Song.InsertSequenceEntry(0, 0, 2);
  }

  TTempFolder Folder;
  std::string Out = Folder.File("song.wav");
  TSong Song;
  TMemoryLog Log;
  TWavExporter Exporter{Song, Log};
};

// Pulses of (0.4, -0.7) sum to (0.8, -1.4) for 100 frames a pass: the right channel goes 2.9 dB
// beyond full scale. Folded to mono, a pulse is -0.15 and the sum -0.3.
TEST_F(WavExporterLevels, TheReportGivesEachChannelsPeakAndTheClippedSamples) {
  Build(0.4f, -0.7f);
  struct TCase {
    int Channels, BitsRow;
    std::vector<float> Peaks;
    long Clipped;
    std::string Line;
  };
  const TCase cases[] = {
      {2,
       0,
       {0.8f, 1.4f},
       200,
       "Peak level: -1.9 dBFS left, +2.9 dBFS right; clipped: 200 samples; try Normalize in the "
       "export settings or lower the instrument volumes"},
      {2,
       1,
       {0.8f, 1.4f},
       200,
       "Peak level: -1.9 dBFS left, +2.9 dBFS right; beyond full scale: 200 samples, which clip "
       "when played; try Normalize in the export settings or lower the instrument volumes"},
      {1, 0, {0.3f}, 0, "Peak level: -10.5 dBFS; clipped: none"},
      {1, 1, {0.3f}, 0, "Peak level: -10.5 dBFS"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    Log.Lines.clear();
    fs::remove(Out);
    ASSERT_EQ(Exporter.ExportToWAV(Out, 0, c.Channels - 1, c.BitsRow, false, 0), 0);
    // Nothing changes in the lines before the report.
    ASSERT_EQ(Log.Lines.size(), 8u);
    EXPECT_EQ(Log.Lines[6], "Export to WAV file successful!");
    EXPECT_EQ(Log.Lines[7], c.Line);
    ASSERT_EQ(Exporter.Levels().size(), 1u);
    const TWavExporter::TFileLevels& levels = Exporter.Levels()[0];
    EXPECT_EQ(levels.FileName, "song.wav");
    ASSERT_EQ(levels.Peaks.size(), c.Peaks.size());
    for (std::size_t ch = 0; ch < c.Peaks.size(); ++ch)
      EXPECT_NEAR(levels.Peaks[ch], c.Peaks[ch], 1e-6f);
    EXPECT_EQ(levels.Clipped, c.Clipped);

    // The file agrees: a float file keeps the mix, a 16-bit one holds the clipped samples at
    // the limit.
    const TWavContent wav = ReadWav(Out);
    if (c.BitsRow == 1) {
      EXPECT_NEAR(FilePeak(wav), std::max(c.Peaks[0], c.Peaks.back()), 1e-6f);
    } else {
      EXPECT_EQ(AtLimit(wav), c.Clipped);
    }
  }
}

// Normalizing puts the peak at -0.1 dBFS, whether the mix clipped or was quiet, and no sample
// clips.
TEST_F(WavExporterLevels, NormalizePutsThePeakAtATenthOfADecibelBelowFullScale) {
  struct TCase {
    const char* What;
    float Left, Right;
    int BitsRow;
    double GainDb;
  };
  const TCase cases[] = {
      {"clipping, 16-bit", 0.4f, -0.7f, 0, -3.0},
      {"clipping, float", -0.7f, 0.4f, 1, -3.0},
      {"quiet, 16-bit", 0.05f, 0.02f, 0, +19.9},
      {"quiet, float", 0.05f, 0.02f, 1, +19.9},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSong song;
    TMemoryLog log;
    TWavExporter exporter(song, log);
    TTempFolder folder;
    WriteConstant(folder.File("a.wav"), {c.Left, c.Right}, 100);
    AddInstrument(song, "A", folder.File("a.wav"));
    AddInstrument(song, "B", folder.File("a.wav"));
    TDrumPattern& pattern = AddPattern(song, 120, 16, 4, 4, {0, 1});
    pattern.SetTrackSingleHit(0, 0, 127);
    pattern.SetTrackSingleHit(1, 0, 127);
    pattern.SetTrackSingleHit(0, 8, 127);
    song.InsertSequenceEntry(0, 0, 1);
    exporter.SetNormalize(true);
    const std::string out = folder.File("song.wav");
    ASSERT_EQ(exporter.ExportToWAV(out, 0, 1, c.BitsRow, false, 0), 0);

    const TWavContent wav = ReadWav(out);
    EXPECT_NEAR(Db(FilePeak(wav)), -0.1, 0.01);
    if (c.BitsRow == 0) {
      EXPECT_EQ(AtLimit(wav), 0);
    }
    EXPECT_NEAR(Db(exporter.AppliedGain()), c.GainDb, 0.05);
    // The quieter channel keeps its distance to the louder one.
    EXPECT_NEAR(Db(exporter.Levels()[0].Peaks[0]) - Db(exporter.Levels()[0].Peaks[1]),
                Db(std::fabs(c.Left)) - Db(std::fabs(c.Right)), 0.01);
    ASSERT_EQ(log.Lines.size(), 9u);
    EXPECT_EQ(log.Lines[6], "Export to WAV file successful!");
    char gain[16];
    std::snprintf(gain, sizeof gain, "%+.1f", c.GainDb);
    EXPECT_EQ(log.Lines[7], std::string("Normalized: gain ") + gain + " dB");
    EXPECT_TRUE(log.Lines[8].starts_with("Peak level: ")) << log.Lines[8];
    EXPECT_NE(log.Lines[8].find(std::fabs(c.Left) > std::fabs(c.Right) ? "-0.1 dBFS left"
                                                                       : "-0.1 dBFS right"),
              std::string::npos)
        << log.Lines[8];
    EXPECT_EQ(exporter.Levels()[0].Clipped, 0);
  }
}

// Split files get the gain of the whole mix, so that they still add up to it: to within one
// step of 16 bits, each file being rounded on its own.
TEST_F(WavExporterLevels, NormalizedSplitFilesAddUpToTheNormalizedMix) {
  Build(0.4f, -0.7f);
  Exporter.SetNormalize(true);
  ASSERT_EQ(Exporter.ExportToWAV(Out, 0, 1, 0, false, 0), 0);
  const float mixGain = Exporter.AppliedGain();
  const TWavContent mix = ReadWav(Out);
  ASSERT_EQ(Exporter.ExportToWAV(Out, 0, 1, 0, true, 0), 0);
  EXPECT_EQ(Exporter.AppliedGain(), mixGain);
  const TWavContent a = ReadWav(Folder.File("song A.wav"));
  const TWavContent b = ReadWav(Folder.File("song B.wav"));
  ASSERT_GT(mix.Frames(), 0);
  ASSERT_GE(a.Samples.size(), mix.Samples.size());
  long exact = 0;
  for (std::size_t i = 0; i < mix.Samples.size(); ++i) {
    const float sum = a.Samples[i] + (i < b.Samples.size() ? b.Samples[i] : 0.0f);
    ASSERT_LE(std::fabs(sum - mix.Samples[i]) * 32768.0f, 1.0f) << i;
    exact += sum == mix.Samples[i];
  }
  EXPECT_GT(exact, 0);
  EXPECT_EQ(TLines(Log.Lines.end() - 3, Log.Lines.end()),
            (TLines{"Normalized: gain -3.0 dB",
                    "Peak level of song A.wav: -11.0 dBFS left, -6.1 dBFS right; clipped: none",
                    "Peak level of song B.wav: -11.0 dBFS left, -6.1 dBFS right; clipped: none"}));
}

}  // namespace
