// make-demo-song: writes Ruxbeat's demo song, a little over a minute through four metres and
// tempos with tuplet fills, played on the demo kit.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "model/Song.h"

namespace {

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "Usage: make-demo-song KIT_DIR OUT.rx\n\n"
               "Writes the demo song to OUT.rx, playing the demo kit's files in KIT_DIR (see\n"
               "make-demo-kit). The song stores the samples' paths relative to its own folder,\n"
               "so keep the kit where it is relative to the song.\n");
}

enum TPiece { Kick, Snare, ClosedHat, OpenHat, Clap, HighTom, MidTom, LowTom, Crash, Ride };

struct TKitPiece {
  const char* Name;
  std::vector<const char*> Files;  // loudest first: by velocity, the first slot plays loudest
  bool ByVelocity;                 // else a random slot, the velocity giving the loudness
  // 0..100: the volume of a piece played by velocity, else the share of the written velocities
  // that is played. Balances the kit so that the mix stays below full scale.
  int Level;
  std::uint32_t Color;
  int MIDINote;
};

const std::vector<TKitPiece> Kit = {
    {"Kick", {"kick-3.wav", "kick-2.wav", "kick-1.wav"}, true, 38, 0x3050D0, 36},
    {"Snare", {"snare-3.wav", "snare-2.wav", "snare-1.wav"}, true, 36, 0xD05030, 38},
    {"Closed Hi-Hat",
     {"hihat-closed-3.wav", "hihat-closed-2.wav", "hihat-closed-1.wav"},
     true,
     30,
     0x30B0B0,
     42},
    {"Open Hi-Hat", {"hihat-open.wav"}, false, 40, 0x40D0D0, 46},
    {"Clap", {"clap.wav"}, false, 45, 0xD030A0, 39},
    {"High Tom", {"tom-high.wav"}, false, 50, 0x60A030, 50},
    {"Mid Tom", {"tom-mid.wav"}, false, 50, 0x508020, 47},
    {"Low Tom", {"tom-low.wav"}, false, 50, 0x406010, 45},
    {"Crash", {"crash.wav"}, false, 30, 0xE0C020, 49},
    {"Ride", {"ride.wav"}, false, 35, 0xC0A040, 51},
};

// One track written one character per step: '.' rests, '1'..'9' a single hit of velocity 14
// times the digit (9 = 126).
struct TRow {
  TPiece Piece;
  const char* Steps;
};

struct TTuplet {
  TPiece Piece;
  int Step;
  int NumHits;
  int PatternLength;
  TVelocities Velocities;
};

struct TPatternDef {
  const char* Name;
  int Tempo;
  int BeatType;
  int Beats;
  int StepsPerBeat;
  std::vector<TRow> Rows;
  std::vector<TTuplet> Tuplets;  // on the row of their piece
};

// 4/4 at 100 bpm in sixteenths; 7/8 at 100 bpm (2+2+3 eighths); a 3/4 shuffle at 120 bpm whose
// steps are triplet eighths (a sixteenth at 90 bpm lasts as long); 12/8 in eighths at a dotted
// quarter of 160.
const std::vector<TPatternDef> Patterns = {
    {"Intro 4/4",
     100,
     16,
     4,
     4,
     {{Kick, "9.......7.5....."}, {ClosedHat, "6.4.6.4.6.4.6.4."}, {Crash, "8..............."}},
     {}},
    {"Groove 4/4",
     100,
     16,
     4,
     4,
     {{Kick, "9.....6.9.7....."},
      {Snare, "....9.......9..2"},
      {ClosedHat, "7.4.7.4.7.4.7..."},
      {OpenHat, "..............6."}},
     {}},
    {"Fill 4/4",
     100,
     16,
     4,
     4,
     {{Kick, "9.......9......."}, {Snare, "....9..........."}, {ClosedHat, "7.4.7.4........."}},
     {{Snare, 8, 3, 2, {60, 75, 90}},
      {HighTom, 10, 3, 2, {100, 90, 80}},
      {MidTom, 12, 5, 2, {100, 95, 90, 85, 80}},
      {LowTom, 14, 6, 2, {70, 80, 90, 100, 110, 120}}}},
    {"Odd 7/8",
     100,
     16,
     7,
     2,
     {{Kick, "9.....7.9....."},
      {Snare, "....9.......9."},
      {ClosedHat, "6.6.6.6.6.6.6."},
      {Clap, "............7."}},
     {{ClosedHat, 10, 3, 1, {50, 40, 60}}}},
    {"Shuffle 3/4",
     90,
     16,
     3,
     3,
     {{Kick, "9.....7.."}, {Snare, "...9.4.3."}, {Ride, "7.57.57.5"}},
     {{Snare, 8, 2, 1, {40, 60}}}},
    {"Twelve 12/8",
     120,
     16,
     4,
     3,
     {{Kick, "9.....8..6.."},
      {Snare, "...9.....9.."},
      {Ride, "755755755755"},
      {OpenHat, "...........5"}},
     {{LowTom, 9, 4, 3, {90, 80, 70, 60}}}},
    {"Outro 4/4",
     100,
     16,
     4,
     4,
     {{Kick, "9..............."}, {Crash, "9..............."}, {OpenHat, "........4......."}},
     {{Snare, 4, 9, 4, {20, 30, 40, 50, 60, 70, 80, 90, 110}}}},
};

// Pattern index and repeats: 9.6 + 26.4 + 2.4 + 16.8 + 2.4 + 12 + 2.4 + 12 + 9.6 + 2.4 = 96 s.
const std::vector<std::pair<int, int>> Sequence = {
    {0, 4}, {1, 11}, {2, 1}, {3, 8}, {2, 1}, {4, 8}, {2, 1}, {5, 8}, {1, 4}, {6, 1},
};

int Velocity(char c) {
  return c >= '1' && c <= '9' ? 14 * (c - '0') : 0;
}

// A written velocity as played by `piece`.
int Played(TPiece piece, int velocity) {
  const TKitPiece& kit = Kit[piece];
  return kit.ByVelocity ? velocity : velocity * kit.Level / 100;
}

// The track of `piece` in `pattern`, added when missing.
int TrackOf(TSong& song, TDrumPattern& pattern, TPiece piece) {
  TDrumInstrument* instrument = song.Instruments[piece];
  for (int t = 0; t < pattern.TrackCount; ++t)
    if (pattern.Tracks[t]->Instrument == instrument) return t;
  pattern.AddTrack(pattern.TrackCount);
  pattern.Tracks[pattern.TrackCount - 1]->Instrument = instrument;
  return pattern.TrackCount - 1;
}

bool Build(TSong& song, const std::filesystem::path& kitDir) {
  song.Name = "Ruxbeat Demo";
  for (const TKitPiece& piece : Kit) {
    song.AddInstrument();
    TDrumInstrument& instrument = *song.Instruments.Last();
    instrument.Name = piece.Name;
    instrument.PickRandom = !piece.ByVelocity;
    if (piece.ByVelocity) instrument.SetVolume(piece.Level);
    instrument.Color = piece.Color;
    instrument.SetMIDINote(piece.MIDINote);
    for (std::size_t slot = 0; slot < piece.Files.size(); ++slot) {
      const std::string file = (kitDir / piece.Files[slot]).string();
      if (instrument.LoadSample(static_cast<int>(slot), file) != 0) {
        std::fprintf(stderr, "make-demo-song: cannot load %s\n", file.c_str());
        return false;
      }
    }
  }
  for (const TPatternDef& def : Patterns) {
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns.Last();
    pattern.Name = def.Name;
    pattern.SetTempo(def.Tempo);
    pattern.SetBeatType(def.BeatType);
    pattern.SetBeats(def.Beats);
    pattern.SetStepsPerBeat(def.StepsPerBeat);
    for (const TRow& row : def.Rows) {
      const int track = TrackOf(song, pattern, row.Piece);
      for (int s = 0; row.Steps[s] && s < pattern.StepCount(); ++s)
        if (Velocity(row.Steps[s]) > 0)
          pattern.SetTrackSingleHit(track, s, Played(row.Piece, Velocity(row.Steps[s])));
    }
    for (const TTuplet& tuplet : def.Tuplets) {
      TVelocities velocities = tuplet.Velocities;
      for (int& v : velocities) v = Played(tuplet.Piece, v);
      pattern.SetTrackTuplet(TrackOf(song, pattern, tuplet.Piece), tuplet.Step, tuplet.NumHits,
                             tuplet.PatternLength, velocities);
    }
  }
  for (const auto& [patternIndex, repeats] : Sequence)
    song.InsertSequenceEntry(song.SequenceLength, patternIndex, repeats);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintHelp(stdout);
    return 0;
  }
  if (argc != 3) {
    PrintHelp(stderr);
    return 2;
  }
  const std::filesystem::path kitDir = std::filesystem::absolute(argv[1]);
  const std::filesystem::path out = std::filesystem::absolute(argv[2]);
  TSong song;
  song.SetNumBackups(0);  // rebuilding the demo leaves no backup copies behind
  if (!Build(song, kitDir)) return 1;
  try {
    std::error_code error;
    std::filesystem::create_directories(out.parent_path(), error);
    if (song.SaveToFile(out.string()) != 0) {
      std::fprintf(stderr, "make-demo-song: cannot save %s\n", out.string().c_str());
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-demo-song: %s\n", error.what());
    return 1;
  }
  return 0;
}
