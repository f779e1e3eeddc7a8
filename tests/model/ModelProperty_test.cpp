/*
 * Property test: RandomEditor applies 10000 weighted random edits to one song, with arguments
 * usually in range and sometimes just outside it. After each edit, CheckSong must report nothing;
 * a failure stops the test and names the operation's index and description. The generator has a
 * fixed seed, so every run makes the same edits in the same order. Playback is imitated by setting
 * Song.Playing for a random number of operations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "model/Song.h"

namespace {

// Random edits of a small song, in and slightly out of range, as the editor, the lists and a
// careless caller could make them.
class RandomEditor {
 public:
  // The fixed seed makes the sequence of edits, and so any failure, repeat exactly from run to
  // run.
  explicit RandomEditor(TSong& song) : Song(song), Rng(20240607) {}

  // Performs one random operation and returns its description.
  std::string Step() {
    // Playback lasts a few operations, during which structural edits must be refused.
    if (PlayingFor > 0 && --PlayingFor == 0) Song.Playing = false;
    struct Op {
      int weight;
      std::function<std::string()> run;
    };
    // Weights in thousandths: mostly hit edits, enough structure changes to move things
    // around, and rare resets so the song keeps some content.
    const std::vector<Op> ops = {
        {200, [&] { return SingleHit(); }},       {160, [&] { return Tuplet(); }},
        {40, [&] { return ClearStep(); }},        {40, [&] { return PlaceTemplate(); }},
        {50, [&] { return Resize(); }},           {45, [&] { return AddTrack(); }},
        {15, [&] { return DeleteTrack(); }},      {30, [&] { return SetInstrument(); }},
        {3, [&] { return ClearAllHits(); }},      {2, [&] { return DeleteAllTracks(); }},
        {25, [&] { return AddPattern(); }},       {5, [&] { return DeletePattern(); }},
        {20, [&] { return AddInstrument(); }},    {8, [&] { return DeleteInstrument(); }},
        {60, [&] { return InsertEntry(); }},      {25, [&] { return DeleteEntry(); }},
        {30, [&] { return MoveEntry(); }},        {5, [&] { return RemovePatternFromSequence(); }},
        {20, [&] { return TempoAndPosition(); }}, {8, [&] { return StartPlaying(); }},
        {1, [&] { return ClearSong(); }},
    };
    // A weighted draw: pick falls in 0..total-1 and is reduced by each weight in turn until it
    // fits. Example: pick 250 passes SingleHit (250 - 200 = 50), then lands on Tuplet because 50 <
    // 160.
    int total = 0;
    for (const Op& op : ops) total += op.weight;
    int pick = Int(0, total - 1);
    for (const Op& op : ops) {
      if (pick < op.weight) return op.run();
      pick -= op.weight;
    }
    // Reached only if ops were empty, since pick is always below the sum of the weights.
    return "";
  }

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }
  bool Chance(int percent) { return Int(0, 99) < percent; }

  TDrumPattern* Pattern() {
    return Song.PatternCount() ? Song.Patterns[Int(0, Song.PatternCount() - 1)] : nullptr;
  }
  // The range -1..TrackCount runs one past each end, so pattern-level calls also receive invalid
  // track indices.
  int Track(const TDrumPattern& p) { return Int(-1, p.TrackCount); }
  int StepOf(const TDrumPattern& p) {
    // One time in ten, the range widens by two steps on each side to reach invalid steps.
    return Chance(90) ? Int(0, p.StepCount() - 1) : Int(-2, p.StepCount() + 2);
  }
  int Velocity() { return Chance(90) ? Int(0, 127) : Int(-3, 130); }
  // Every slot is randomised, including those beyond any hit count, so stored velocities must not
  // depend on the input's tail.
  TVelocities RandomVelocities() {
    TVelocities v;
    for (int& x : v) x = Velocity();
    return v;
  }

  std::string SingleHit() {
    TDrumPattern* p = Pattern();
    if (!p) return "no pattern";
    const int t = Track(*p), s = StepOf(*p), v = Velocity();
    p->SetTrackSingleHit(t, s, v);
    return "SetTrackSingleHit(" + std::to_string(t) + ", " + std::to_string(s) + ", " +
           std::to_string(v) + ")";
  }
  std::string Tuplet() {
    TDrumPattern* p = Pattern();
    if (!p) return "no pattern";
    // A hit count of 0..10 and a length of 0..9 straddle the accepted ranges at both ends.
    const int t = Track(*p), s = StepOf(*p), n = Int(0, 10), len = Int(0, 9);
    p->SetTrackTuplet(t, s, n, len, RandomVelocities());
    return "SetTrackTuplet(" + std::to_string(t) + ", " + std::to_string(s) + ", " +
           std::to_string(n) + ", " + std::to_string(len) + ")";
  }
  std::string ClearStep() {
    TDrumPattern* p = Pattern();
    // These calls index Tracks directly, so the track index is kept valid; only the step may be
    // out of range.
    if (!p || p->TrackCount == 0) return "no track";
    const int t = Int(0, p->TrackCount - 1), s = StepOf(*p);
    p->Tracks[t]->ClearStep(s);
    return "ClearStep(" + std::to_string(t) + ", " + std::to_string(s) + ")";
  }
  std::string PlaceTemplate() {
    TDrumPattern* p = Pattern();
    if (!p || p->TrackCount == 0) return "no track";
    TDrumHit hit;
    hit.NumHits = Int(0, 10);
    hit.PatternLength = Int(0, 9);
    hit.Velocities = RandomVelocities();
    const int t = Int(0, p->TrackCount - 1), s = StepOf(*p);
    p->Tracks[t]->SetHit(s, hit);
    return "SetHit(" + std::to_string(t) + ", " + std::to_string(s) + ", " +
           std::to_string(hit.NumHits) + "x" + std::to_string(hit.PatternLength) + ")";
  }
  std::string Resize() {
    TDrumPattern* p = Pattern();
    if (!p) return "no pattern";
    // Mostly short patterns keep the run fast; now and then the longest.
    const int value = Chance(10) ? Int(15, 17) : Int(0, 8);
    if (Chance(50)) {
      p->SetBeats(value);
      return "SetBeats(" + std::to_string(value) + ")";
    }
    p->SetStepsPerBeat(value);
    return "SetStepsPerBeat(" + std::to_string(value) + ")";
  }
  std::string AddTrack() {
    TDrumPattern* p = Pattern();
    if (!p) return "no pattern";
    const int index = Int(-1, p->TrackCount + 1);
    p->AddTrack(index);
    return "AddTrack(" + std::to_string(index) + ")";
  }
  std::string DeleteTrack() {
    TDrumPattern* p = Pattern();
    if (!p) return "no pattern";
    const int index = Int(-1, p->TrackCount);
    p->DeleteTrack(index);
    return "DeleteTrack(" + std::to_string(index) + ")";
  }
  std::string SetInstrument() {
    TDrumPattern* p = Pattern();
    if (!p || p->TrackCount == 0) return "no track";
    const int t = Int(0, p->TrackCount - 1);
    const int i = Int(-1, Song.InstrumentCount() - 1);
    // An index of -1 detaches the track from any instrument.
    p->Tracks[t]->Instrument = i < 0 ? nullptr : Song.Instruments[i];
    return "Instrument(" + std::to_string(t) + ") = " + std::to_string(i);
  }
  std::string ClearAllHits() {
    if (TDrumPattern* p = Pattern()) p->ClearAllHits();
    return "ClearAllHits";
  }
  std::string DeleteAllTracks() {
    if (TDrumPattern* p = Pattern()) p->DeleteAllTracks();
    return "DeleteAllTracks";
  }
  std::string AddPattern() {
    // Patterns and instruments are capped at four each to keep the song small.
    if (Song.PatternCount() < 4) Song.AddPattern();
    return "AddPattern";
  }
  std::string DeletePattern() {
    // The range -1..count gives one invalid index at each end.
    const int index = Int(-1, Song.PatternCount());
    Song.DeletePattern(index);
    return "DeletePattern(" + std::to_string(index) + ")";
  }
  std::string AddInstrument() {
    if (Song.InstrumentCount() < 4) Song.AddInstrument();
    return "AddInstrument";
  }
  std::string DeleteInstrument() {
    const int index = Int(-1, Song.InstrumentCount());
    Song.DeleteInstrument(index);
    return "DeleteInstrument(" + std::to_string(index) + ")";
  }
  std::string InsertEntry() {
    // The range covers -1, every valid position including SequenceLength, and one past it.
    const int index = Int(-1, Song.SequenceLength + 1);
    const int pattern = Int(-1, Song.PatternCount());
    Song.InsertSequenceEntry(index, pattern, Int(0, 4));
    return "InsertSequenceEntry(" + std::to_string(index) + ", " + std::to_string(pattern) + ")";
  }
  std::string DeleteEntry() {
    const int index = Int(-1, Song.SequenceLength);
    Song.DeleteSequenceEntry(index);
    return "DeleteSequenceEntry(" + std::to_string(index) + ")";
  }
  std::string MoveEntry() {
    const int from = Int(-1, Song.SequenceLength), to = Int(-1, Song.SequenceLength);
    Song.MoveSequenceEntry(from, to);
    return "MoveSequenceEntry(" + std::to_string(from) + ", " + std::to_string(to) + ")";
  }
  std::string RemovePatternFromSequence() {
    const int pattern = Int(-1, Song.PatternCount());
    Song.RemovePatternFromSequence(pattern);
    return "RemovePatternFromSequence(" + std::to_string(pattern) + ")";
  }
  std::string TempoAndPosition() {
    TDrumPattern* p = Pattern();
    if (!p) return "no pattern";
    p->SetTempo(Int(0, 501));
    p->SetBeatType(Int(0, 17));
    p->SetPosition(StepOf(*p));
    // Positions from -1 to SequenceLength + 1 reach one invalid value on each side of the accepted
    // 0..SequenceLength.
    Song.SetSequencePosition(Int(-1, Song.SequenceLength + 1));
    return "tempo, beat type and positions";
  }
  std::string StartPlaying() {
    // Only the song's flag: the structural refusals are what is exercised, not the clocks.
    Song.Playing = true;
    PlayingFor = Int(1, 20);
    return "Playing for " + std::to_string(PlayingFor);
  }
  std::string ClearSong() {
    // Contents are discarded in about three clears out of ten.
    const bool discard = Chance(30);
    Song.Clear(discard);
    // The countdown is dropped so it cannot clear Playing at some later step.
    PlayingFor = 0;
    return discard ? "Clear(true)" : "Clear(false)";
  }

  TSong& Song;
  std::mt19937 Rng;
  int PlayingFor = 0;
};

}  // namespace

// The song is checked after every edit, so a failure names the first edit that broke an invariant,
// not a later one.
TEST(ModelProperty, RandomEditsKeepEveryInvariant) {
  TSong song;
  RandomEditor editor(song);
  constexpr int operations = 10000;
  for (int i = 0; i < operations; ++i) {
    const std::string op = editor.Step();
    const std::string broken = CheckSong(song);
    ASSERT_EQ(broken, "") << "after operation " << i << ": " << op;
  }
  // A StartPlaying near the end can leave Playing true; it is cleared here before the song is
  // destroyed.
  song.Playing = false;
}
