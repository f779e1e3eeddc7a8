// Our own MIDI export imported back: the same patterns pass for pass, with the same hits,
// tuplets and velocities. Without the layout the export writes beside the notes, every note
// still comes back at its exact time and velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>

#include "ImportFixture.h"
#include "export/MidiExporter.h"
#include "import/GrooveImporter.h"
#include "import/MidiReader.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace {

using namespace import_test;

// The description of every pass of the song's sequence, in order.
std::vector<std::string> Passes(const TSong& song, bool withNames = true) {
  std::vector<std::string> passes;
  for (int e = 0; e < song.SequenceLength; ++e) {
    const SequenceEntry& entry = song.Sequence[static_cast<std::size_t>(e)];
    for (int pass = 0; pass < entry.Repeats; ++pass)
      passes.push_back(Describe(song, entry.PatternIndex, withNames));
  }
  return passes;
}

// "" when both hold the same hits; else the first difference.
std::string TimeDifference(std::vector<TTimedHit> a, std::vector<TTimedHit> b) {
  auto order = [](const TTimedHit& x, const TTimedHit& y) {
    return std::tie(x.Quarter, x.Key, x.Velocity) < std::tie(y.Quarter, y.Key, y.Velocity);
  };
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size() || a[i].Key != b[i].Key || a[i].Velocity != b[i].Velocity ||
        std::abs(a[i].Quarter - b[i].Quarter) > 1e-9) {
      auto text = [](const std::vector<TTimedHit>& hits, std::size_t at) {
        return at < hits.size()
                   ? std::to_string(hits[at].Key) + " at " + std::to_string(hits[at].Quarter) +
                         " velocity " + std::to_string(hits[at].Velocity)
                   : std::string("nothing");
      };
      return "hit " + std::to_string(i) + ": " + text(a, i) + " where " + text(b, i) + " was meant";
    }
  }
  return "";
}

// Exports `song`, imports the file into a new song, and checks both ways of reading it.
void CheckRoundTrip(TSong& song) {
  TMidiExporter exporter(song);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(exporter.Build({}, bytes)) << exporter.Error();
  TMidiContent content;
  std::string error;
  ASSERT_TRUE(TMidiReader::Read(bytes, content, error)) << error;

  TSong back;
  const TGrooveImportReport report = TGrooveImporter::Import(content, {}, back);
  EXPECT_EQ(report.Placed, report.Notes);
  EXPECT_EQ(report.Quantized, 0);
  const std::vector<std::string> want = Passes(song);
  const std::vector<std::string> got = Passes(back);
  ASSERT_EQ(got.size(), want.size());
  int same = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << "pass " << i;
    same += got[i] == want[i];
  }
  std::printf("round trip: %d of %zu passes identical, %d patterns made for %d\n", same,
              want.size(), back.PatternCount(), song.PatternCount());

  // Read as any other file: the notes alone.
  content.SequencerData.clear();
  TSong inferred;
  const TGrooveImportReport plain = TGrooveImporter::Import(content, {}, inferred);
  EXPECT_EQ(plain.Placed, plain.Notes);
  EXPECT_EQ(TimeDifference(TimedHits(inferred), TimedHits(song)), "");
  int plainSame = 0;
  const std::vector<std::string> guessed = Passes(inferred, false);
  const std::vector<std::string> unnamed = Passes(song, false);
  for (std::size_t i = 0; i < std::min(guessed.size(), unnamed.size()); ++i)
    plainSame += guessed[i] == unnamed[i];
  std::printf("without the layout: every note at its time; %d of %zu passes identical\n", plainSame,
              want.size());
}

TEST(RoundTrip, TheDemoSongComesBackPassForPass) {
  TSong song;
  TSongFile::MoveInto(TSongFile::Parse(TSongFile::ReadFile(RUXBEAT_DEMO_SONG)), song);
  ASSERT_GT(song.SequenceLength, 0);
  CheckRoundTrip(song);
}

// Every tuplet shape, 2..9 hits over 1..8 steps, spread over patterns of many metres and
// tempos, with silent sub-hits among them, between single hits.
TEST(RoundTrip, EveryTupletShapeInMixedMetresAndTempos) {
  struct TMetre {
    int Beats, StepsPerBeat, BeatType, Tempo;
  };
  const TMetre metres[] = {{4, 4, 16, 120}, {3, 4, 16, 97},    {7, 2, 8, 133}, {5, 1, 4, 60},
                           {2, 3, 8, 181},  {16, 16, 16, 500}, {6, 2, 8, 7},   {1, 8, 16, 90},
                           {16, 1, 1, 240}, {5, 3, 16, 111},   {9, 1, 2, 77}};
  const int keys[] = {36, 38, 42};
  TSong song;
  for (int key : keys) {
    song.AddInstrument();
    song.Instruments.Last()->Name = "Key " + std::to_string(key);
    song.Instruments.Last()->SetMIDINote(key);
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> velocity(1, 127);
  std::vector<std::pair<int, int>> shapes;
  for (int hits = 2; hits <= 9; ++hits)
    for (int length = 1; length <= 8; ++length) shapes.push_back({hits, length});
  std::size_t next = 0;
  for (int p = 0; next < shapes.size() || p < static_cast<int>(std::size(metres)); ++p) {
    const TMetre& metre = metres[static_cast<std::size_t>(p) % std::size(metres)];
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns.Last();
    pattern.Name = "P" + std::to_string(p);
    pattern.SetTempo(metre.Tempo);
    pattern.SetBeatType(metre.BeatType);
    pattern.SetBeats(metre.Beats);
    pattern.SetStepsPerBeat(metre.StepsPerBeat);
    for (int t = 0; t < 3; ++t) {
      pattern.AddTrack(t);
      pattern.Tracks[static_cast<std::size_t>(t)]->Instrument = song.Instruments[t];
      int step = t;  // tracks start apart, so that the rows differ
      while (step < pattern.StepCount()) {
        if (next < shapes.size() && step + shapes[next].second <= pattern.StepCount()) {
          TVelocities velocities{};
          for (int k = 0; k < shapes[next].first; ++k)
            velocities[static_cast<std::size_t>(k)] = k % 4 == 3 ? 0 : velocity(random);
          pattern.SetTrackTuplet(t, step, shapes[next].first, shapes[next].second, velocities);
          step += shapes[next].second;
          ++next;
        } else if (step % 3 == 0) {
          pattern.SetTrackSingleHit(t, step, velocity(random));
        }
        step += 1 + static_cast<int>(random() % 3);
      }
    }
    song.InsertSequenceEntry(song.SequenceLength, p, 1 + p % 3);
  }
  ASSERT_EQ(next, shapes.size());
  // A pattern again later, and one with an empty row and a tuplet that says nothing.
  song.InsertSequenceEntry(song.SequenceLength, 1, 1);
  song.AddPattern();
  TDrumPattern& quiet = *song.Patterns.Last();
  quiet.Name = "Quiet";
  for (int t = 0; t < 2; ++t) {
    quiet.AddTrack(t);
    quiet.Tracks[static_cast<std::size_t>(t)]->Instrument = song.Instruments[t];
  }
  quiet.SetTrackTuplet(1, 4, 3, 2, {});
  quiet.SetTrackSingleHit(1, 0, 64);
  song.InsertSequenceEntry(song.SequenceLength, song.PatternCount() - 1, 2);
  CheckRoundTrip(song);
}

}  // namespace
