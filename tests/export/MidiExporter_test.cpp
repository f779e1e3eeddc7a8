// MIDI export, read back with libsmf: an independent reader, so a writer bug and a test bug
// cannot agree with each other.
#include <gtest/gtest.h>
#include <smf.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "export/MidiExporter.h"
#include "model/Song.h"

using namespace export_test;

namespace {

// One note-on as libsmf reports it. Channel is the low nibble of the status byte (0 to 15), and
// OffTick stays -1 until a matching note-off is seen.
struct TReadNote {
  int Track;  // 1-based, as libsmf counts
  int Tick;
  int Key;
  int Velocity;
  int Channel;
  int OffTick;
};

// Bytes is the whole meta event: 0xFF, the type, the length, then the data. Tempo data therefore
// starts at Bytes[3]. A time signature's numerator is Bytes[3], and Bytes[4] holds its denominator
// as a power of two.
struct TReadMeta {
  int Tick;
  std::vector<unsigned char> Bytes;
};

struct TReadFile {
  int TicksPerQuarter = 0;
  int Tracks = 0;
  // Indexed from 0, unlike TReadNote::Track: TrackNames[1] is track 2.
  std::vector<std::string> TrackNames;  // by track, "" where none
  std::vector<TReadNote> Notes;         // in file order, track by track
  std::vector<TReadMeta> Tempos;
  std::vector<TReadMeta> TimeSignatures;
  double Seconds = 0;
  int Pulses = 0;
};

// Writes the bytes to a file in the folder and loads them with smf_load. If loading fails, it
// records a non-fatal failure and returns an empty result, so the caller's own size assertions
// then fail.
TReadFile ReadBack(const std::vector<std::uint8_t>& bytes, const TTempFolder& folder) {
  const std::string path = folder.File("read.mid");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  TReadFile result;
  // The deleter frees the loaded file on every return path.
  std::unique_ptr<smf_t, void (*)(smf_t*)> smf(smf_load(path.c_str()), smf_delete);
  if (!smf) {
    ADD_FAILURE() << "libsmf cannot read the file";
    return result;
  }
  result.TicksPerQuarter = smf->ppqn;
  result.Tracks = smf->number_of_tracks;
  result.Seconds = smf_get_length_seconds(smf.get());
  result.Pulses = smf_get_length_pulses(smf.get());
  for (int t = 1; t <= smf->number_of_tracks; ++t) {
    smf_track_t* track = smf_get_track_by_number(smf.get(), t);
    std::string name;
    // For each key (0 to 127), the index in Notes of the note still sounding, or SIZE_MAX for
    // none. A second note-on for a key before its off overwrites the slot, so the earlier note
    // keeps OffTick -1.
    std::vector<std::size_t> open(128, SIZE_MAX);
    for (int e = 1; e <= track->number_of_events; ++e) {
      smf_event_t* event = smf_track_get_event_by_number(track, e);
      const unsigned char* b = event->midi_buffer;
      const int tick = static_cast<int>(event->time_pulses);
      if (smf_event_is_metadata(event)) {
        std::vector<unsigned char> bytes(b, b + event->midi_buffer_length);
        // Meta type 0x03 is a track name, 0x51 a tempo and 0x58 a time signature; other meta
        // events are skipped. A later name in the same track replaces an earlier one.
        if (b[1] == 0x03) {
          char* text = smf_event_extract_text(event);
          name = text ? text : "";
          free(text);
        } else if (b[1] == 0x51) {
          result.Tempos.push_back({tick, bytes});
        } else if (b[1] == 0x58) {
          result.TimeSignatures.push_back({tick, bytes});
        }
        continue;
      }
      const int kind = b[0] & 0xF0;
      // By MIDI convention a note-on with velocity 0 is a note-off, so only a positive velocity
      // opens a note.
      if (kind == 0x90 && b[2] > 0) {
        open[b[1]] = result.Notes.size();
        result.Notes.push_back({t, tick, b[1], b[2], b[0] & 0x0F, -1});
      } else if (kind == 0x80 || kind == 0x90) {
        // A note-off for a key with nothing open is ignored.
        if (open[b[1]] != SIZE_MAX) result.Notes[open[b[1]]].OffTick = tick;
        open[b[1]] = SIZE_MAX;
      }
    }
    result.TrackNames.push_back(name);
  }
  return result;
}

class MidiExportTest : public ::testing::Test {
 protected:
  // An instrument with no samples: MIDI export needs only its note.
  int Instrument(const std::string& name, int note) {
    // The new instrument is the last one, so its index is the count minus one.
    song.AddInstrument();
    song.Instruments.Last()->Name = name;
    song.Instruments.Last()->MIDINote = note;
    return song.InstrumentCount() - 1;
  }

  TReadFile Export(const TMidiExportOptions& options = {}) {
    TMidiExporter exporter(song);
    std::vector<std::uint8_t> bytes;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in void functions. A
    // failed build still goes on to ReadBack. The summary is kept in the fixture for tests that
    // check counts.
    EXPECT_TRUE(exporter.Build(options, bytes)) << exporter.Error();
    summary = exporter.Summary();
    return ReadBack(bytes, folder);
  }

  TSong song;
  TTempFolder folder;
  TMidiExporter::TSummary summary;
};

TEST_F(MidiExportTest, OneBarPlacesEveryHitOnItsExactTickWithItsVelocity) {
  // 97 bpm does not divide a minute evenly: 60e6 / 97 = 618556.7 µs, which the test expects
  // rounded to 618557.
  for (int tempo : {120, 97}) {
    SCOPED_TRACE(tempo);
    song.Clear(true);
    const int kick = Instrument("Kick", 36);
    TDrumPattern& bar = AddPattern(song, tempo, 16, 4, 4, {kick});
    // Hits on steps 0, 3, 6, 9, 12 and 15, with velocities 10, 31, 52, 73, 94 and 115.
    for (int step = 0; step < 16; step += 3) bar.SetTrackSingleHit(0, step, 10 + step * 7);
    song.InsertSequenceEntry(0, song.PatternCount() - 1, 1);

    const TReadFile file = Export();
    ASSERT_EQ(file.TicksPerQuarter, 10080);  // a 16th split into 2520 parts
    const int stepTicks = 2520;
    ASSERT_EQ(file.Notes.size(), 6u);
    for (std::size_t n = 0; n < file.Notes.size(); ++n) {
      const int step = static_cast<int>(n) * 3;
      EXPECT_EQ(file.Notes[n].Tick, step * stepTicks);
      EXPECT_EQ(file.Notes[n].Velocity, 10 + step * 7);
      EXPECT_EQ(file.Notes[n].Key, 36);
      EXPECT_EQ(file.Notes[n].Channel, 9);
      // Every note lasts a 32nd: 10080 / 8 = 1260 ticks.
      EXPECT_EQ(file.Notes[n].OffTick, step * stepTicks + 10080 / 8);
    }
    ASSERT_EQ(file.Tempos.size(), 1u);
    const int micros =
        (file.Tempos[0].Bytes[3] << 16) | (file.Tempos[0].Bytes[4] << 8) | file.Tempos[0].Bytes[5];
    // The tempo is microseconds per quarter, stored in three big-endian bytes.
    EXPECT_EQ(micros, static_cast<int>(std::lround(60e6 / tempo)));
    ASSERT_EQ(file.TimeSignatures.size(), 1u);
    EXPECT_EQ(file.TimeSignatures[0].Bytes[3], 4);  // 4/4
    // The denominator is stored as a power of two: 2 gives 2^2 = 4.
    EXPECT_EQ(file.TimeSignatures[0].Bytes[4], 2);
    EXPECT_EQ(file.Pulses, 16 * stepTicks);
    // The tolerance is one tick's length in seconds at this tempo.
    EXPECT_NEAR(file.Seconds, song.TotalPlaytime(), 60.0 / tempo / 10080);
  }
}

TEST_F(MidiExportTest, TupletHitsLandOnWholeTicks) {
  const int snare = Instrument("Snare", 38);
  TDrumPattern& bar = AddPattern(song, 120, 16, 4, 4, {snare});
  TVelocities nine{};
  for (int k = 0; k < 9; ++k) nine[static_cast<std::size_t>(k)] = 100 + k;
  ASSERT_EQ(bar.SetTrackTuplet(0, 0, 9, 8, nine), 0);
  ASSERT_EQ(bar.SetTrackTuplet(0, 12, 3, 1, TVelocities{60, 70, 80}), 0);
  song.InsertSequenceEntry(0, 0, 1);

  const TReadFile file = Export();
  ASSERT_EQ(file.Notes.size(), 12u);
  // With this pattern's timing a step is a sixteenth: 10080 / 4 = 2520 ticks.
  const int stepTicks = file.TicksPerQuarter / 4;
  for (int k = 0; k < 9; ++k) {
    // Nine hits over eight steps: k * 20160 / 9 = k * 2240 ticks. This is exact because 2520 is
    // divisible by 9.
    EXPECT_EQ(file.Notes[static_cast<std::size_t>(k)].Tick, k * 8 * stepTicks / 9);
    EXPECT_EQ((k * 8 * stepTicks) % 9, 0);
    EXPECT_EQ(file.Notes[static_cast<std::size_t>(k)].Velocity, 100 + k);
  }
  // The triplet in step 12 falls every 840 ticks from tick 30240. That spacing is shorter than the
  // 1260-tick note length, so the exporter must end those notes early for the check below.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(file.Notes[9 + static_cast<std::size_t>(k)].Tick, 12 * stepTicks + k * stepTicks / 3);
    EXPECT_EQ(file.Notes[9 + static_cast<std::size_t>(k)].Velocity, 60 + 10 * k);
  }
  // A note never outlasts the next strike of its key.
  for (std::size_t n = 0; n + 1 < file.Notes.size(); ++n)
    EXPECT_LE(file.Notes[n].OffTick, file.Notes[n + 1].Tick);
}

TEST_F(MidiExportTest, SongUnrollsRepeatsWithTempoAndMetreChanges) {
  const int kick = Instrument("Kick", 36);
  TDrumPattern& a = AddPattern(song, 120, 16, 4, 4, {kick});  // 4/4
  a.SetTrackSingleHit(0, 0, 100);
  TDrumPattern& b = AddPattern(song, 90, 16, 7, 2, {kick});  // 7/8
  b.SetTrackSingleHit(0, 1, 90);
  TDrumPattern& c = AddPattern(song, 200, 8, 3, 1, {kick});  // 3/8, never played
  c.SetTrackSingleHit(0, 0, 80);
  // Pattern a plays two passes (8 quarters at 120 bpm). Pattern c is inserted with zero repeats.
  // Pattern b then plays once at 90 bpm.
  song.InsertSequenceEntry(0, 0, 2);
  song.InsertSequenceEntry(1, 2, 0);
  song.InsertSequenceEntry(2, 1, 1);

  const TReadFile file = Export();
  const int q = file.TicksPerQuarter;
  ASSERT_EQ(q, 10080);  // the beat type 8 entry plays no pass and adds nothing
  ASSERT_EQ(file.Notes.size(), 3u);
  EXPECT_EQ(file.Notes[0].Tick, 0);
  EXPECT_EQ(file.Notes[1].Tick, 4 * q);
  // b starts at 8q, and its step 1 lies one sixteenth, q / 4 ticks, later.
  EXPECT_EQ(file.Notes[2].Tick, 8 * q + q / 4);
  EXPECT_EQ(file.Notes[2].Velocity, 90);

  ASSERT_EQ(file.Tempos.size(), 2u);
  EXPECT_EQ(file.Tempos[1].Tick, 8 * q);
  ASSERT_EQ(file.TimeSignatures.size(), 2u);
  EXPECT_EQ(file.TimeSignatures[1].Tick, 8 * q);
  EXPECT_EQ(file.TimeSignatures[1].Bytes[3], 7);  // 7/8
  // A denominator of 3 means 2^3 = 8.
  EXPECT_EQ(file.TimeSignatures[1].Bytes[4], 3);
  // b lasts 14 sixteenths, 14q / 4 ticks: 80640 + 35280 = 115920.
  EXPECT_EQ(file.Pulses, 8 * q + 14 * q / 4);
  EXPECT_NEAR(file.Seconds, song.TotalPlaytime(), 60.0 / 90 / q);
}

TEST_F(MidiExportTest, SplitNamesTracksAfterInstrumentsAndSkippedHitsAreCounted) {
  const int kick = Instrument("Kick", 36);
  const int hat = Instrument("Hat", 42);
  const int silent = Instrument("Shaker", 0);  // "No Instrument"
  TDrumPattern& bar = AddPattern(song, 120, 16, 4, 4, {kick, hat, silent, -1});
  bar.SetTrackSingleHit(0, 0, 100);
  bar.SetTrackTuplet(1, 2, 2, 1, TVelocities{0, 50});  // a silent hit and a note
  bar.SetTrackSingleHit(1, 4, 64);
  bar.SetTrackSingleHit(2, 0, 100);
  bar.SetTrackTuplet(3, 8, 3, 1, TVelocities{1, 2, 3});  // no instrument: three hits
  song.InsertSequenceEntry(0, 0, 2);

  TMidiExportOptions split;
  split.SplitByInstrument = true;
  const TReadFile file = Export(split);
  // Three tracks: the first, then one each for Kick and Hat. The Shaker, whose note is 0, gets
  // none.
  ASSERT_EQ(file.Tracks, 3);
  EXPECT_EQ(file.TrackNames[1], "Kick");
  EXPECT_EQ(file.TrackNames[2], "Hat");
  // Each pass gives one kick note and two hat notes, since the velocity 0 hit is skipped, across
  // two passes. Notes run track by track, so Notes[0] and Notes[1] are kicks and Notes[2] is the
  // first hat note, at velocity 50.
  ASSERT_EQ(file.Notes.size(), 6u);
  EXPECT_EQ(file.Notes[0].Track, 2);
  EXPECT_EQ(file.Notes[0].Key, 36);
  EXPECT_EQ(file.Notes[2].Track, 3);
  EXPECT_EQ(file.Notes[2].Key, 42);
  EXPECT_EQ(file.Notes[2].Velocity, 50);
  EXPECT_EQ(summary.Notes, 6);
  EXPECT_EQ(summary.NoteTracks, 2);
  // All counts cover both passes: the velocity 0 hat hit twice, the Shaker hit twice, and the
  // three hits without an instrument twice.
  EXPECT_EQ(summary.SilentHits, 2);
  EXPECT_EQ(summary.WithoutNote, 2);
  EXPECT_EQ(summary.WithoutInstrument, 6);

  // Without splitting there are two tracks, and the first is named "New Song".
  const TReadFile single = Export();
  ASSERT_EQ(single.Tracks, 2);
  EXPECT_EQ(single.Notes.size(), 6u);
  EXPECT_EQ(single.TrackNames[0], "New Song");
}

TEST_F(MidiExportTest, OnePatternAloneRepeatsAndMixedBeatTypesShareOneExactDivision) {
  const int kick = Instrument("Kick", 36);
  AddPattern(song, 120, 16, 4, 4, {kick});
  TDrumPattern& slow = AddPattern(song, 60, 2, 3, 1, {kick});  // three half notes
  slow.SetTrackTuplet(0, 0, 7, 3, TVelocities{9, 9, 9, 9, 9, 9, 9});

  TMidiExportOptions options;
  // Pattern selects pattern 1 alone, played Repeats times, although the song has no sequence.
  options.Pattern = 1;
  options.Repeats = 3;
  const TReadFile file = Export(options);
  // Only beat type 2 is played, so the division is 2520 rather than 10080.
  EXPECT_EQ(file.TicksPerQuarter, 2520);
  ASSERT_EQ(file.Notes.size(), 21u);
  // A pass is three half notes, 3 * 2 * 2520 = 15120 ticks, so seven hits fall every 2160 ticks.
  const int pass = 3 * 2 * file.TicksPerQuarter;
  for (int n = 0; n < 21; ++n) {
    const int k = n % 7;
    EXPECT_EQ(file.Notes[static_cast<std::size_t>(n)].Tick, (n / 7) * pass + k * pass / 7);
  }
  EXPECT_EQ(file.Pulses, 3 * pass);
  // Mixing beat types 4, 16 and 8 still gives 10080.
  EXPECT_EQ(TMidiExporter::TicksPerQuarterFor({4, 16, 8}), 10080);
}

TEST_F(MidiExportTest, HumanizedHitsStayNearTheGridInOrder) {
  const int kick = Instrument("Kick", 36);
  TDrumPattern& bar = AddPattern(song, 120, 16, 4, 4, {kick});
  for (int step = 0; step < 16; ++step) bar.SetTrackSingleHit(0, step, 100);
  song.InsertSequenceEntry(0, 0, 4);
  TMidiExportOptions options;
  options.HumanizingValue = 1;  // 1 ms either way per step

  const TReadFile file = Export(options);
  ASSERT_EQ(file.Notes.size(), 64u);
  // 10080 * 120 / 60000 = 20.16 ticks per millisecond.
  const double ticksPerMs = file.TicksPerQuarter * 120 / 60000.0;
  int offGrid = 0;
  for (std::size_t n = 0; n < file.Notes.size(); ++n) {
    // The walk has taken n steps of at most 1 ms each before hit n.
    const double grid = static_cast<double>(n) * file.TicksPerQuarter / 4;
    // The extra tick allows for rounding to whole ticks.
    EXPECT_LE(std::abs(file.Notes[n].Tick - grid), (static_cast<double>(n) + 1) * ticksPerMs + 1);
    if (n > 0) {
      EXPECT_GT(file.Notes[n].Tick, file.Notes[n - 1].Tick);
    }
    offGrid += std::abs(file.Notes[n].Tick - grid) > 0.5 ? 1 : 0;
  }
  // More than half of the 64 hits must be off the grid by over half a tick, which shows that the
  // humanizing took effect.
  EXPECT_GT(offGrid, 32);
}

TEST_F(MidiExportTest, NothingToExportIsRefusedWithAReason) {
  // The exporter is made before the pattern is added, and the error below counts that pattern. So
  // Build reads the song as it is when called.
  TMidiExporter exporter(song);
  std::vector<std::uint8_t> bytes;
  song.AddPattern();
  EXPECT_FALSE(exporter.Build({}, bytes));
  EXPECT_EQ(exporter.Error(), "The song has no sequence: nothing to export.");
  TMidiExportOptions options;
  options.Pattern = 3;
  EXPECT_FALSE(exporter.Build(options, bytes));
  // The song has one pattern, so index 3 is out of range.
  EXPECT_EQ(exporter.Error(), "No pattern 3 in this song (it has 1).");
  // Neither refused build wrote any bytes.
  EXPECT_TRUE(bytes.empty());
}

TEST_F(MidiExportTest, HugeRepeatCountsAreRefusedQuickly) {
  const int kick = Instrument("Kick", 36);
  TDrumPattern& bar = AddPattern(song, 120, 16, 4, 4, {kick});
  bar.SetTrackSingleHit(0, 0, 100);
  // Two billion passes of a one-hit bar. The test expects a refusal that mentions too many notes.
  song.InsertSequenceEntry(0, 0, 2'000'000'000);
  TMidiExporter exporter(song);
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(exporter.Build({}, bytes));
  EXPECT_NE(exporter.Error().find("too many notes"), std::string::npos) << exporter.Error();

  // Silence repeated that often only makes a long, empty file.
  bar.SetTrackSingleHit(0, 0, 0);
  // The same exporter, run again after the hit became velocity 0, succeeds with no notes.
  EXPECT_TRUE(exporter.Build({}, bytes)) << exporter.Error();
  EXPECT_EQ(exporter.Summary().Notes, 0);
}

}  // namespace
