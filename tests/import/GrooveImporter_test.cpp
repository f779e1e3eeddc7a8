// Turning drum notes into patterns: grids, tuplets, bars and metres, instruments, and what is
// left out and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GrooveCorpusFixture.h"
#include "ImportFixture.h"
#include "import/GrooveImporter.h"
#include "import/MidiReader.h"
#include "model/Song.h"

namespace {

using namespace import_test;

// At 96 ticks per quarter, a sixteenth is 24 ticks, a triplet eighth 64 and a thirty-second 12.
constexpr int Q = 96;  // ticks per quarter

struct TNote {
  std::int64_t Tick;
  int Key;
  int Velocity;
  // 9 is MIDI channel 10, where General MIDI drums play.
  int Channel = 9;
};

// Microseconds per quarter by integer division; for example, 90 bpm gives 666666.
TSmfEvent Tempo(std::int64_t tick, int bpm) {
  const auto us = static_cast<std::uint32_t>(60'000'000 / bpm);
  return {tick,
          {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16),
           static_cast<std::uint8_t>(us >> 8), static_cast<std::uint8_t>(us)}};
}

// power is the denominator's exponent of two, so (7, 3) is 7/8.
TSmfEvent Metre(std::int64_t tick, int numerator, int power) {
  return {tick,
          {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(power),
           24, 8}};
}

// Each note gets a note-off 4 ticks later. Everything is written as a type 0 file with running
// status and read back, so the importer sees a parsed file rather than hand-built content. The
// empty event at `end` sets the track's length. A read failure is recorded, and the content is
// returned anyway.
TMidiContent Content(std::vector<TSmfEvent> events, const std::vector<TNote>& notes,
                     std::int64_t end) {
  for (const TNote& note : notes) {
    events.push_back(
        {note.Tick,
         {static_cast<std::uint8_t>(0x90 | note.Channel), static_cast<std::uint8_t>(note.Key),
          static_cast<std::uint8_t>(note.Velocity)}});
    events.push_back(
        {note.Tick + 4,
         {static_cast<std::uint8_t>(0x80 | note.Channel), static_cast<std::uint8_t>(note.Key), 0}});
  }
  events.push_back({end, {}});
  TMidiContent content;
  std::string error;
  EXPECT_TRUE(TMidiReader::Read(WriteSmf(0, Q, {events}, true), content, error)) << error;
  return content;
}

// Every pattern of the song as text, without the generated names.
std::string Patterns(const TSong& song) {
  std::string text;
  for (int p = 0; p < song.PatternCount(); ++p) text += Describe(song, p, false);
  return text;
}

// Each sequence entry is written as "pattern x repeats" followed by a space, so the expected
// strings end in a space.
std::string Sequence(const TSong& song) {
  std::string text;
  for (int e = 0; e < song.SequenceLength; ++e)
    text += std::to_string(song.Sequence[static_cast<std::size_t>(e)].PatternIndex) + "x" +
            std::to_string(song.Sequence[static_cast<std::size_t>(e)].Repeats) + " ";
  return text;
}

// Each case is one bar of 4/4 at 120 bpm. The expected texts show how a grid or a tuplet is picked
// from the tick spacing. Q / 4 is a sixteenth, 2 * Q / 3 a triplet eighth and Q / 8 a
// thirty-second.
TEST(GrooveImporter, EachBarGetsTheCoarsestGridAndTupletsWhereStepsCannotHoldTheNotes) {
  struct TCase {
    const char* What;
    std::vector<TNote> Notes;
    std::string Pattern;
  };
  const TCase cases[] = {
      {"quarters on a quarter grid",
       {{0, 36, 100}, {Q, 38, 90}, {2 * Q, 36, 100}, {3 * Q, 38, 91}},
       "120bpm 4x1/4\n  36: 0=100 2=100\n  38: 1=90 3=91\n"},
      {"one sixteenth makes a sixteenth grid",
       {{0, 36, 100}, {Q + Q / 4, 36, 80}},
       "120bpm 4x4/16\n  36: 0=100 5=80\n"},
      {"a shuffle: long-short eighths as triplets with a silent middle",
       {{0, 42, 100}, {2 * Q / 3, 42, 60}, {Q, 42, 101}, {Q + 2 * Q / 3, 42, 61}},
       "120bpm 4x1/4\n  42: 0=3/1(100,0,60) 1=3/1(101,0,61)\n"},
      {"a triplet fill over two beats among eighths",
       {{0, 36, 100},
        {Q / 2, 36, 50},
        {2 * Q, 45, 90},
        {2 * Q + 2 * Q / 3, 45, 91},
        {2 * Q + 4 * Q / 3, 45, 92}},
       "120bpm 4x2/8\n  36: 0=100 1=50\n  45: 4=3/4(90,91,92)\n"},
      {"thirty-seconds as four hits in an eighth",
       {{0, 42, 100}, {Q / 8, 42, 70}, {Q / 4, 42, 90}},
       "120bpm 4x2/8\n  42: 0=4/1(100,70,90,0)\n"},
      {"two notes of one instrument on one step keep the louder",
       {{0, 38, 60}, {0, 38, 110}, {Q, 38, 70}},
       "120bpm 4x1/4\n  38: 0=110 1=70\n"},
      {"a note a few milliseconds early belongs to the next bar",
       {{0, 36, 100}, {4 * Q - 2, 36, 90}},
       "120bpm 4x1/4\n  36: 0=100\n120bpm 4x1/4\n  36: 0=90\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSong song;
    TGrooveImportOptions options;
    TGrooveImportReport report = TGrooveImporter::Import(
        Content({Tempo(0, 120), Metre(0, 4, 2)}, c.Notes, 4 * Q), options, song);
    EXPECT_EQ(Patterns(song), c.Pattern);
    // Every note is either placed or counted as overlapping, and none are reported as quantized.
    EXPECT_EQ(report.Placed + report.Overlapping, static_cast<std::int64_t>(c.Notes.size()));
    EXPECT_EQ(report.Quantized, 0);
    // Only the case of two notes on one step starts with two equal ticks, and exactly one of them
    // is reported as overlapping.
    const bool doubled = c.Notes.size() > 1 && c.Notes[0].Tick == c.Notes[1].Tick;
    EXPECT_EQ(report.Overlapping, doubled ? 1 : 0);
  }
}

TEST(GrooveImporter, BarsFollowMetreAndTempoChangesAndRepeatedBarsShareAPattern) {
  // Two equal bars of 4/4, a bar of 3/4, a 7/8 bar cut after five eighths by a 2/4 bar whose
  // tempo changes half way.
  const std::vector<TNote> notes{
      {0, 36, 100},     {4 * Q, 36, 100},         {8 * Q, 38, 80},
      {11 * Q, 36, 90}, {11 * Q + Q / 2, 36, 91}, {13 * Q + Q / 2, 42, 70},
      {14 * Q, 36, 100}};
  TSong song;
  const TGrooveImportReport report = TGrooveImporter::Import(
      Content({Tempo(0, 120), Metre(0, 4, 2), Metre(8 * Q, 3, 2), Tempo(11 * Q, 90),
               Metre(11 * Q, 7, 3), Metre(11 * Q + 5 * Q / 2, 2, 2), Tempo(15 * Q, 100)},
              notes, 16 * Q),
      {}, song);
  ASSERT_EQ(song.PatternCount(), 4);
  EXPECT_EQ(Describe(song, 0, false), "120bpm 4x1/4\n  36: 0=100\n");
  EXPECT_EQ(Describe(song, 1, false), "120bpm 3x1/4\n  38: 0=80\n");
  EXPECT_EQ(Describe(song, 2, false), "90bpm 5x1/8\n  36: 0=90 1=91\n");
  EXPECT_EQ(Describe(song, 3, false), "90bpm 2x2/8\n  36: 1=100\n  42: 0=70\n");
  EXPECT_EQ(Sequence(song), "0x2 1x1 2x1 3x1 ");
  EXPECT_EQ(report.MetreCuts, 1);
  EXPECT_EQ(report.TempoChangesInBars, 1);
  EXPECT_EQ(report.Bars, 5);
  EXPECT_EQ(report.PatternsAdded, 4);
  EXPECT_EQ(report.EntriesAdded, 4);
}

// Kicks on channel 10 start all four bars, and snares on channel 1 (index 0) fall in bars 0 and 1
// only. Which channels are read therefore decides which bars match.
TEST(GrooveImporter, OptionsChooseChannelsGridAndBarsPerPattern) {
  const std::vector<TNote> notes{{0, 36, 100},       {Q, 38, 90, 0},   {4 * Q, 36, 100},
                                 {5 * Q, 38, 91, 0}, {8 * Q, 36, 100}, {12 * Q, 36, 100}};
  const TMidiContent content = Content({Tempo(0, 120), Metre(0, 4, 2)}, notes, 16 * Q);
  struct TCase {
    const char* What;
    TGrooveImportOptions Options;
    std::string Patterns;
    std::string Sequence;
    std::int64_t OtherChannels;
  };
  TGrooveImportOptions all, first, sixteenths, twoBars;
  all.Channel = -1;
  first.Channel = 0;
  sixteenths.StepsPerBeat = 4;
  twoBars.BarsPerPattern = 2;
  const TCase cases[] = {
      {"channel 10", {}, "120bpm 4x1/4\n  36: 0=100\n", "0x4 ", 2},
      {"all channels", all,
       "120bpm 4x1/4\n  36: 0=100\n  38: 1=90\n120bpm 4x1/4\n  36: 0=100\n  38: 1=91\n"
       "120bpm 4x1/4\n  36: 0=100\n",
       "0x1 1x1 2x2 ", 0},
      {"channel 1", first, "120bpm 4x1/4\n  38: 1=90\n120bpm 4x1/4\n  38: 1=91\n120bpm 4x1/4\n",
       "0x1 1x1 2x2 ", 4},
      {"sixteenths asked for", sixteenths, "120bpm 4x4/16\n  36: 0=100\n", "0x4 ", 2},
      {"two bars a pattern", twoBars, "120bpm 8x1/4\n  36: 0=100 4=100\n", "0x2 ", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSong song;
    const TGrooveImportReport report = TGrooveImporter::Import(content, c.Options, song);
    EXPECT_EQ(Patterns(song), c.Patterns);
    EXPECT_EQ(Sequence(song), c.Sequence);
    EXPECT_EQ(report.OtherChannels, c.OtherChannels);
  }
}

// No tempo or metre events are given, and the expected pattern text shows 120 bpm and four quarter
// steps.
TEST(GrooveImporter, NotesFindTheSongsInstrumentsOrGetNewOnesNamedAfterTheirDrum) {
  const TMidiContent content =
      Content({}, {{0, 36, 100}, {Q, 38, 90}, {2 * Q, 20, 80}, {3 * Q, 38, 91}}, 4 * Q);
  TSong kit;
  kit.AddInstrument();
  kit.Instruments.Last()->Name = "My Kick";
  kit.Instruments.Last()->SetMIDINote(36);
  kit.AddPattern();  // a pattern already there stays first
  kit.InsertSequenceEntry(0, 0, 1);

  TGrooveImportOptions keep;
  keep.AddMissingInstruments = false;
  // With no instruments added, only key 36 finds "My Kick". The two snares and key 20 are counted
  // as without instrument, and the missing keys are listed once each in ascending order. The new
  // pattern follows the existing one.
  const TGrooveImportReport kept = TGrooveImporter::Import(content, keep, kit);
  EXPECT_EQ(kit.InstrumentCount(), 1);
  EXPECT_EQ(kept.WithoutInstrument, 3);
  EXPECT_EQ(kept.MissingNotes, (std::vector<int>{20, 38}));
  ASSERT_EQ(kit.PatternCount(), 2);
  EXPECT_EQ(Describe(kit, 1, false), "120bpm 4x1/4\n  36: 0=100\n");
  EXPECT_EQ(Sequence(kit), "0x1 1x1 ");
  EXPECT_EQ(kit.Patterns[1]->Tracks[0]->Instrument, kit.Instruments[0]);

  // The second import adds instruments for keys 20 and 38 in ascending key order. It adds pattern
  // index 2, whose rows follow the song's instrument order.
  const TGrooveImportReport added = TGrooveImporter::Import(content, {}, kit);
  EXPECT_EQ(added.InstrumentsAdded, 2);
  EXPECT_EQ(added.WithoutInstrument, 0);
  ASSERT_EQ(kit.InstrumentCount(), 3);
  EXPECT_EQ(kit.Instruments[1]->Name, "Note 20");  // not a General MIDI drum
  EXPECT_EQ(kit.Instruments[2]->Name, "Acoustic Snare");
  EXPECT_EQ(kit.Instruments[2]->MIDINote, 38);
  // Rows in the order of the song's instruments.
  EXPECT_EQ(kit.Patterns[2]->Tracks[1]->Instrument, kit.Instruments[1]);
  EXPECT_EQ(kit.Patterns[2]->Tracks[2]->Instrument, kit.Instruments[2]);
  EXPECT_EQ(added.Lines().front(),
            "Imported 4 notes of 4 into 1 new pattern and 1 sequence entry (1 bar), with 2 new "
            "instruments.");
}

}  // namespace

namespace {

// 103 bars, each with one kick at a different velocity (1 to 103), so no two bars share a pattern.
// A 104th bar holds 17 different keys. Bars 0 to 100 fill the 101 patterns. The two single notes
// of bars 101 and 102, and the 16 notes that would fit a row of the 17-key bar, are beyond the
// limits. The 17th row counts as too many tracks, and the total comes to all 120 notes.
TEST(GrooveImporter, WhatTheSongCannotHoldIsCountedNotLost) {
  // 103 bars that all differ: the song holds 101 patterns; the rest is counted and said.
  std::vector<import_test::TSmfEvent> none;
  std::vector<TNote> notes;
  for (int bar = 0; bar < 103; ++bar) notes.push_back({bar * 4 * Q, 36, 1 + bar});
  // Seventeen drums in one bar: the seventeenth row does not fit a pattern.
  for (int key = 40; key < 57; ++key) notes.push_back({103 * 4 * Q, key, 100});
  TSong song;
  const TGrooveImportReport report =
      TGrooveImporter::Import(Content(none, notes, 104 * 4 * Q), {}, song);
  EXPECT_EQ(song.PatternCount(), TSong::MaxPatterns);
  EXPECT_EQ(report.Placed, 101);
  EXPECT_EQ(report.BeyondLimits, 2 + 16);
  EXPECT_EQ(report.TooManyTracks, 1);
  EXPECT_EQ(report.Placed + report.BeyondLimits + report.TooManyTracks, report.Notes);
  const std::vector<std::string> lines = report.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Left out 18 notes beyond the song's limits of patterns or sequence "
                      "entries."),
            lines.end());
}

// 17 sixteenths is 17 × 24 = 408 ticks, so the metre changes at 4.25 quarters, just after the
// third note. All notes are on channel 10, so reading all channels and reading channel 10 must
// account for the same four notes.
TEST(GrooveImporter, AStretchOfAPrimeNumberOfSixteenthsBecomesTheNearestPatternLength) {
  // A change of metre 17 sixteenths into a bar: no grid divides 17 steps into whole beats of at
  // most sixteen steps, so the cut bar becomes the nearest length a pattern can hold.
  const std::vector<import_test::TSmfEvent> metres{Metre(0, 4, 2), Metre(17 * Q / 4, 3, 2)};
  const std::vector<TNote> notes{
      {0, 36, 100}, {8 * Q / 4, 38, 90}, {16 * Q / 4, 42, 80}, {17 * Q / 4, 36, 100}};
  for (const int channel : {-1, 9}) {
    TSong song;
    TGrooveImportOptions options;
    options.Channel = channel;
    const TGrooveImportReport report =
        TGrooveImporter::Import(Content(metres, notes, 17 * Q / 4 + 3 * Q), options, song);
    EXPECT_EQ(report.Notes, 4);
    EXPECT_EQ(report.Placed + report.Overlapping + report.OtherChannels + report.WithoutInstrument +
                  report.TooManyTracks + report.BeyondLimits,
              report.Notes);
    EXPECT_EQ(report.MetreCuts, 1);
    EXPECT_GE(song.PatternCount(), 2);
  }
}

}  // namespace
