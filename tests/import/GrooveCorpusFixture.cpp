/*
 * Generates drum grooves as Standard MIDI File bytes, each paired with the notes as intended
 * before any timing jitter. GrooveCorpus runs over every feel, tempo and division. It derives each
 * recipe's file format, running status and humanizing from the tempo and division indices, and
 * passes it with a new seed to MakeGroove. MakeGroove asks Bar for four bars of notes and records
 * each note's intended quarter. It converts the notes to ticks with optional millisecond jitter,
 * adds a bass line on channel 2, and serializes through WriteSmf. WriteSmf sorts each track by
 * tick, writes delta times as variable-length numbers and can drop repeated status bytes.
 */
#include "GrooveCorpusFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace import_test {

namespace {

// General MIDI drum key numbers, used both in the written events and in the intended notes.
constexpr int Kick = 36, Snare = 38, ClosedHat = 42, OpenHat = 46, Crash = 49, Ride = 51,
              HighTom = 50, MidTom = 47, LowTom = 45;

// Writes a MIDI variable-length number: seven bits per byte, the most significant group first, and
// the top bit set on every byte but the last. Example: 200 gives low group 0x48 and high group
// 0x01, so the output is 0x81 0x48. The four-byte buffer holds values below 2^28.
void PutVariable(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  int count = 0;
  do {
    bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<std::uint8_t>(bytes[--count] | 0x80));
  out.push_back(bytes[0]);
}

// Writes the low `bytes` bytes of value, most significant first; for example, 480 in two bytes
// gives 0x01 0xE0.
void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// What one groove plays in one bar: (key, quarter in the bar, velocity).
struct TBarNote {
  int Key;
  // Counted in quarters from the start of the bar and may be a third or sixth of a quarter, such
  // as 2.0 / 3.
  double Quarter;
  int Velocity;
};

// MakeGroove gives Waltz and SixEight bars of three quarters and the others bars of four. The
// order here indexes the name table in MakeGroove.
enum class TFeel { Rock8, Funk16, Shuffle, TripletFill, Waltz, SixEight, Sextuplets };

// Format is 0 or 1, as GrooveCorpus sets it. RunningStatus and Humanized switch the WriteSmf
// option and the millisecond jitter.
struct TGrooveRecipe {
  TFeel Feel;
  int Tempo;
  int TicksPerQuarter;
  int Format;
  bool RunningStatus;
  bool Humanized;
};

// Returns the notes of bar `bar` of a four-bar groove. Bar 3 is the last and carries the fills,
// and bar 0 of Rock8 adds a crash. Each velocity is a base plus an accent of -8 to 8 clamped to
// 1..127, drawn from the shared generator. The order of calls therefore decides every later random
// number.
std::vector<TBarNote> Bar(TFeel feel, int bar, std::mt19937& random) {
  std::uniform_int_distribution<int> accent(-8, 8);
  auto v = [&](int base) { return std::clamp(base + accent(random), 1, 127); };
  std::vector<TBarNote> notes;
  const bool last = bar == 3;
  switch (feel) {
    case TFeel::Rock8:
      for (int e = 0; e < 8; ++e) notes.push_back({ClosedHat, e * 0.5, v(e % 2 ? 70 : 100)});
      notes.push_back({Kick, 0, v(115)});
      notes.push_back({Kick, 2, v(110)});
      notes.push_back({Kick, 2.5, v(90)});
      notes.push_back({Snare, 1, v(112)});
      notes.push_back({Snare, 3, v(115)});
      if (bar == 0) notes.push_back({Crash, 0, v(110)});
      break;
    case TFeel::Funk16:
      for (int s = 0; s < 16; ++s)
        if (s != 14) notes.push_back({ClosedHat, s * 0.25, v(s % 4 == 0 ? 105 : s % 2 ? 55 : 80)});
      notes.push_back({OpenHat, 3.5, v(90)});
      notes.push_back({Kick, 0, v(118)});
      notes.push_back({Kick, 0.75, v(85)});
      notes.push_back({Kick, 2.5, v(100)});
      notes.push_back({Snare, 1, v(115)});
      notes.push_back({Snare, 1.75, v(35)});
      notes.push_back({Snare, 3, v(118)});
      notes.push_back({Snare, 3.25, v(40)});
      break;
    case TFeel::Shuffle:
      // Eighths played long-short: on the first and third eighth of a triplet.
      for (int b = 0; b < 4; ++b) {
        notes.push_back({Ride, b + 0.0, v(100)});
        // Two thirds of a quarter is the third eighth-note triplet of the beat, the short note of
        // the long-short pair.
        notes.push_back({Ride, b + 2.0 / 3, v(70)});
      }
      notes.push_back({Kick, 0, v(115)});
      notes.push_back({Kick, 2 + 2.0 / 3, v(90)});
      notes.push_back({Snare, 1, v(110)});
      notes.push_back({Snare, 3, v(112)});
      notes.push_back({Snare, 3 + 2.0 / 3, v(30)});
      break;
    case TFeel::TripletFill:
      for (int e = 0; e < (last ? 4 : 8); ++e) notes.push_back({ClosedHat, e * 0.5, v(90)});
      notes.push_back({Kick, 0, v(115)});
      notes.push_back({Snare, 1, v(110)});
      if (!last) {
        notes.push_back({Kick, 2, v(110)});
        notes.push_back({Snare, 3, v(112)});
      } else {
        // Eighth-note triplets over beat 3, sixteenth-note triplets over beat 4.
        const int toms[] = {HighTom, MidTom, LowTom};
        // k / 3.0 puts the toms at 2, 2.333 and 2.667 quarters.
        for (int k = 0; k < 3; ++k) notes.push_back({toms[k], 2 + k / 3.0, v(100)});
        // Six hits a sixth of a quarter apart from quarter 3: three on the snare, then three on
        // the low tom.
        for (int k = 0; k < 6; ++k) notes.push_back({k < 3 ? Snare : LowTom, 3 + k / 6.0, v(95)});
      }
      break;
    case TFeel::Waltz:  // 3/4
      for (int e = 0; e < 6; ++e) notes.push_back({ClosedHat, e * 0.5, v(e % 2 ? 60 : 95)});
      notes.push_back({Kick, 0, v(115)});
      notes.push_back({Snare, 1, v(100)});
      notes.push_back({Snare, 2, v(100)});
      if (last) notes.push_back({Snare, 2.75, v(70)});
      break;
    case TFeel::SixEight:  // 6/8: three quarters of eighths
      // e % 3 accents eighths 0 and 3, the two dotted-quarter beats of the 6/8 bar.
      for (int e = 0; e < 6; ++e) notes.push_back({ClosedHat, e * 0.5, v(e % 3 ? 65 : 100)});
      notes.push_back({Kick, 0, v(118)});
      notes.push_back({Snare, 1.5, v(110)});
      if (last) notes.push_back({Kick, 2.5, v(90)});
      break;
    case TFeel::Sextuplets:
      // Hi-hat sixteenth triplets over straight kick and snare.
      for (int k = 0; k < 24; ++k) notes.push_back({ClosedHat, k / 6.0, v(k % 3 ? 60 : 90)});
      notes.push_back({Kick, 0, v(115)});
      notes.push_back({Kick, 2.5, v(100)});
      notes.push_back({Snare, 1, v(112)});
      notes.push_back({Snare, 3, v(112)});
      break;
  }
  return notes;
}

TCorpusGroove MakeGroove(const TGrooveRecipe& recipe, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> humanize(-10.0, 10.0);  // milliseconds
  int numerator = 4, power = 2;
  double barQuarters = 4;
  // Comma expressions set both values in one statement.
  if (recipe.Feel == TFeel::Waltz) numerator = 3, barQuarters = 3;
  // The time signature stores the denominator as a power of two, so 3 here means eighths.
  if (recipe.Feel == TFeel::SixEight) numerator = 6, power = 3, barQuarters = 3;
  const int q = recipe.TicksPerQuarter;
  // Converts jitter from milliseconds to ticks. At 120 bpm and 480 ticks per quarter, a tick is
  // 60000 / 120 / 480 ≈ 1.04 ms, so ±10 ms becomes about ±9.6 ticks.
  const double msPerTick = 60000.0 / recipe.Tempo / q;
  // The set-tempo meta event holds microseconds per quarter; for example, 120 bpm gives 500000.
  const std::uint32_t tempo = static_cast<std::uint32_t>(std::lround(60'000'000.0 / recipe.Tempo));

  TCorpusGroove groove;
  // Indexed by the enum's value, so it must stay in TFeel's order.
  static const char* const feels[] = {"rock",  "funk",      "shuffle",   "triplet-fill",
                                      "waltz", "six-eight", "sextuplets"};
  // An example of the name built here is "funk-96bpm-ppq100-type1-running-human". The corpus test
  // reads the feel and the humanized mark back from this name.
  groove.Name = std::string(feels[static_cast<int>(recipe.Feel)]) + "-" +
                std::to_string(recipe.Tempo) + "bpm-ppq" + std::to_string(q) + "-type" +
                std::to_string(recipe.Format) + (recipe.RunningStatus ? "-running" : "") +
                (recipe.Humanized ? "-human" : "");

  // Three meta events at tick 0: track name, tempo in three big-endian bytes, and time signature
  // with 24 MIDI clocks per click and 8 thirty-seconds per quarter.
  std::vector<TSmfEvent> meta{
      {0, {0xFF, 0x03, 6, 'G', 'r', 'o', 'o', 'v', 'e'}},
      {0,
       {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16),
        static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)}},
      {0,
       {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(power),
        24, 8}}};
  std::vector<TSmfEvent> drums{{0, {0xFF, 0x03, 5, 'D', 'r', 'u', 'm', 's'}}};
  // A program change on channel 2 (status 0xC1), the first event of the bass track.
  std::vector<TSmfEvent> bass{{0, {0xC1, 33}}};
  const int bars = 4;
  for (int bar = 0; bar < bars; ++bar) {
    for (const TBarNote& note : Bar(recipe.Feel, bar, random)) {
      // The intended position is stored before jitter, so tests compare against where the note was
      // meant to be.
      const double quarter = bar * barQuarters + note.Quarter;
      groove.Notes.push_back({note.Key, quarter, note.Velocity});
      // The random offset is drawn only for humanized grooves. In other grooves the generator then
      // feeds only the velocity accents.
      const double offset = recipe.Humanized ? humanize(random) / msPerTick : 0.0;
      // Clamped at tick 0, so an early jitter on the first note cannot produce a negative time.
      const std::int64_t on = std::max<std::int64_t>(0, std::llround(quarter * q + offset));
      // Each hit lasts an eighth of a quarter, at least one tick; for example, 100 ticks per
      // quarter gives 12.
      const std::int64_t off = on + std::max(1, q / 8);
      drums.push_back(
          {on,
           {0x99, static_cast<std::uint8_t>(note.Key), static_cast<std::uint8_t>(note.Velocity)}});
      drums.push_back({off, {0x89, static_cast<std::uint8_t>(note.Key), 64}});
    }
    // A bass line on channel 2, which a drum import leaves out.
    bass.push_back({std::llround(bar * barQuarters * q), {0x91, 40, 100}});
    ++groove.OtherChannelNotes;
    bass.push_back({std::llround((bar + 0.5) * barQuarters * q), {0x81, 40, 0}});
  }
  // The tick at the end of four bars; for example, four bars of three quarters at 96 ticks per
  // quarter is 1152.
  const std::int64_t end = std::llround(bars * barQuarters * q);
  // Format 0 merges everything into one track. WriteSmf sorts stably, so events on the same tick
  // keep their order: meta, then drums, then bass.
  if (recipe.Format == 0) {
    std::vector<TSmfEvent> all = meta;
    all.insert(all.end(), drums.begin(), drums.end());
    all.insert(all.end(), bass.begin(), bass.end());
    all.push_back({end, {}});
    groove.Bytes = WriteSmf(0, q, {all}, recipe.RunningStatus);
  } else {
    // Only the meta and drum tracks get the end marker. The bass track's end of track falls on its
    // last note-off, half a bar before the end.
    meta.push_back({end, {}});
    drums.push_back({end, {}});
    groove.Bytes = WriteSmf(1, q, {meta, drums, bass}, recipe.RunningStatus);
  }
  return groove;
}

}  // namespace

// Builds the header chunk of length 6 with format, track count and division, then one track chunk
// per event list.
std::vector<std::uint8_t> WriteSmf(int format, int ticksPerQuarter,
                                   const std::vector<std::vector<TSmfEvent>>& tracks,
                                   bool runningStatus) {
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
  PutBig(out, static_cast<std::uint32_t>(format), 2);
  PutBig(out, static_cast<std::uint32_t>(tracks.size()), 2);
  PutBig(out, static_cast<std::uint32_t>(ticksPerQuarter), 2);
  // The track is taken by value, so sorting and note-off rewriting leave the caller's lists
  // untouched. Stable sorting keeps the given order among equal ticks.
  for (std::vector<TSmfEvent> events : tracks) {
    std::stable_sort(events.begin(), events.end(),
                     [](const TSmfEvent& a, const TSmfEvent& b) { return a.Tick < b.Tick; });
    std::vector<std::uint8_t> chunk;
    std::int64_t now = 0;
    std::uint8_t running = 0;
    for (TSmfEvent event : events) {
      // Empty events write nothing, but their ticks still count toward the end-of-track time
      // computed below.
      if (event.Bytes.empty()) continue;  // an end marker: the end of track goes there
      PutVariable(chunk, static_cast<std::uint32_t>(event.Tick - now));
      now = event.Tick;
      std::uint8_t status = event.Bytes[0];
      // With running status, note-offs become note-ons of velocity 0 on the same channel. They
      // then share the 0x9n status with the note-ons and can drop it. The release velocity is lost
      // in this rewrite.
      if (runningStatus && (status & 0xF0) == 0x80) {
        status = static_cast<std::uint8_t>(0x90 | (status & 0x0F));
        event.Bytes = {status, event.Bytes[1], 0};
      }
      const bool channel = status < 0xF0;
      // The status byte is left out only when running status is on, the event is a channel
      // message, and its status equals that of the last channel message written.
      const bool skip = runningStatus && channel && status == running;
      chunk.insert(chunk.end(), event.Bytes.begin() + (skip ? 1 : 0), event.Bytes.end());
      running = channel ? status : running;
    }
    // The end of track waits until the latest tick in the list, so an end marker later than the
    // last event lengthens the track.
    std::int64_t end = now;
    for (const TSmfEvent& event : events) end = std::max(end, event.Tick);
    PutVariable(chunk, static_cast<std::uint32_t>(end - now));
    chunk.insert(chunk.end(), {0xFF, 0x2F, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk length is four bytes, big-endian, counting the bytes after the length field.
    PutBig(out, static_cast<std::uint32_t>(chunk.size()), 4);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// 7 feels × 5 tempos × 6 divisions give 210 grooves, each with its own seed from 1 to 210, so the
// corpus is the same on every run.
std::vector<TCorpusGroove> GrooveCorpus() {
  const TFeel feels[] = {TFeel::Rock8, TFeel::Funk16,   TFeel::Shuffle,   TFeel::TripletFill,
                         TFeel::Waltz, TFeel::SixEight, TFeel::Sextuplets};
  const int tempos[] = {72, 96, 120, 140, 160};
  const int divisions[] = {96, 100, 120, 192, 480, 960};
  std::vector<TCorpusGroove> corpus;
  unsigned seed = 1;
  for (const TFeel feel : feels) {
    for (int t = 0; t < 5; ++t) {
      for (int d = 0; d < 6; ++d) {
        // Every feel at every tempo and division, the file shapes taken in turn.
        const int variant = t + d;
        const TGrooveRecipe recipe{feel,        tempos[t],        divisions[d],
                                   variant % 2, variant % 3 != 0, (variant / 2) % 2 == 0};
        corpus.push_back(MakeGroove(recipe, seed++));
      }
    }
  }
  return corpus;
}

}  // namespace import_test
