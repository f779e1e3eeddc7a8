// WAV export of a dense ten-minute song: 16 tracks of the demo kit at 120 bpm, hits on 14 of 16
// steps with a triplet per track and bar (72,000 hits, about 70 sounds at once), rendered at
// 44.1 kHz 16-bit stereo and at 96 kHz float stereo; and the same length with a 9-tuplet on every
// step of every track (691,200 hits, 9.6 times as many). Each export runs in a child process of its
// own, so the peak memory it reports (ru_maxrss) is that export's alone. Normalizing (the last
// argument) mixes the song once more to find its peak; its goal is at most twice the time of the
// same export without it, and the same memory.
//
// Reported: wall time, realtime_factor (seconds of song per second of wall time; the goal is at
// least 1000 for 44.1 kHz 16-bit on one core), peak_rss_MB (the goal is under 100 MB, and no
// growth with the number of hits) and hits.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ChildProcess.h"
#include "export/ExportLog.h"
#include "export/WavExporter.h"
#include "model/Song.h"

namespace {

constexpr int Passes = 300;  // bars of 2 s: ten minutes
constexpr double SongSeconds = Passes * 2.0;

const char* const KitFiles[16] = {
    "kick-1.wav",  "kick-2.wav",         "kick-3.wav",         "snare-1.wav",
    "snare-2.wav", "snare-3.wav",        "hihat-closed-1.wav", "hihat-closed-2.wav",
    "clap.wav",    "hihat-closed-3.wav", "hihat-open.wav",     "tom-high.wav",
    "tom-mid.wav", "tom-low.wav",        "crash.wav",          "ride.wav"};

class TQuietLog : public TExportLog {
 public:
  void AddLine(const std::string& line) override { Last = line; }
  void AppendToLast(const std::string& text) override { Last += text; }
  std::string Last;
};

// The song, and how many hits it plays.
long BuildSong(TSong& song, bool tupletsEverywhere) {
  for (int i = 0; i < 16; ++i) {
    song.AddInstrument();
    song.Instruments.Last()->LoadSample(
        0, (std::filesystem::path(RUXBEAT_DEMO_KIT_DIR) / KitFiles[i]).string());
  }
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns.Last();
  pattern.SetTempo(120);  // sixteenths of 125 ms, 16 to the bar
  long hitsPerPass = 0;
  for (int t = 0; t < 16; ++t) {
    pattern.AddTrack(t);
    pattern.Tracks[t]->Instrument = song.Instruments[t];
    if (tupletsEverywhere) {
      for (int s = 0; s < 16; ++s)
        pattern.SetTrackTuplet(t, s, 9, 1, {90, 60, 70, 60, 80, 60, 70, 60, 75});
      hitsPerPass += 16 * 9;
      continue;
    }
    // Twelve single hits and a triplet over two steps: 14 of the 16 steps sound.
    const int rest = t % 4;
    const int tuplet = 8 + 2 * (t % 4);
    for (int s = 0; s < 16; ++s) {
      if (s == rest || s == rest + 4 || s == tuplet || s == tuplet + 1) continue;
      pattern.SetTrackSingleHit(t, s, 60 + 4 * s);
      ++hitsPerPass;
    }
    pattern.SetTrackTuplet(t, tuplet, 3, 2, {100, 70, 85});
    hitsPerPass += 3;
  }
  song.InsertSequenceEntry(0, 0, Passes);
  return hitsPerPass * Passes;
}

struct TChildResult {
  double Seconds = 0;
  long Hits = 0;
  int Result = -1;
};

void BM_ExportTenMinutes(benchmark::State& state) {
  const int rateRow = static_cast<int>(state.range(0));
  const int bitsRow = static_cast<int>(state.range(1));
  const bool tupletsEverywhere = state.range(2) != 0;
  const bool normalize = state.range(3) != 0;
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("ruxbeat-export-bench-" + std::to_string(::getpid()) + ".wav"))
                              .string();
  double peakMB = 0;
  long hits = 0;
  for (auto _ : state) {
    TChildResult result;
    double childMB = 0;
    const bool ran = RunInChild(
        [&](TChildResult& child) {
          {
            TSong song;
            child.Hits = BuildSong(song, tupletsEverywhere);
            TQuietLog log;
            TWavExporter exporter(song, log);
            exporter.SetNormalize(normalize);
            const auto start = std::chrono::steady_clock::now();
            child.Result = exporter.ExportToWAV(out, rateRow, 1, bitsRow, false, 0);
            child.Seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          }
          std::filesystem::remove(out);
        },
        result, childMB);
    if (!ran || result.Result != 0) {
      state.SkipWithError("the export failed");
      return;
    }
    state.SetIterationTime(result.Seconds);
    peakMB = std::max(peakMB, childMB);
    hits = result.Hits;
    state.counters["realtime_factor"] = SongSeconds / result.Seconds;
  }
  state.counters["peak_rss_MB"] = peakMB;
  state.counters["hits"] = static_cast<double>(hits);
}

// Arguments: sampling-rate row (0 = 44100 Hz, 3 = 96000 Hz), bit-depth row (0 = 16-bit,
// 1 = float), 1 for the song with a 9-tuplet on every step, and 1 to normalize.
BENCHMARK(BM_ExportTenMinutes)
    ->ArgNames({"rate_row", "bits_row", "tuplets_everywhere", "normalize"})
    ->Args({0, 0, 0, 0})
    ->Args({0, 0, 0, 1})
    ->Args({3, 1, 0, 0})
    ->Args({3, 1, 0, 1})
    ->Args({0, 0, 1, 0})
    ->Args({3, 1, 1, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
