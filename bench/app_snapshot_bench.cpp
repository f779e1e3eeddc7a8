// The cost of a recovery snapshot of the largest song the editor can make: 101 patterns of 16
// tracks of 256 steps, a hit on every step (413,696 hits; a 19.9 MB song file), 16 instruments.
//
// The window copies the song on its own thread in slices and a writer thread does the rest, so
// what counts for the window is its longest pause:
// - BM_WindowPauseWhileSnapshotting: the window's logic with the autosaver; an edit, then the
//   event loop runs until the snapshot is written, with a zero timer ticking all along.
//   Reported: longest_pause_ms, the longest gap between two ticks (the goal is under 5 ms),
//   longest_pause_cpu_ms, the most CPU time the window's thread spent between two ticks (on
//   a machine shared with other work the wall-clock gap also holds the time the scheduler gave
//   to others), and the time from the edit to the snapshot on the disk.
// - BM_MirrorSlices: one copy pass in slices; longest_slice_ms (wall clock and thread CPU) and
//   slices per pass.
// - BM_MirrorWholePass: the same pass in one piece (what a copy without slices would cost).
// - BM_WriterThread: what the writer thread does per snapshot: the song file's bytes from the
//   copy, the header and checksum, the atomic write with its flush to the disk.
#include <benchmark/benchmark.h>

#include <time.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "app/logic/ExportRunner.h"
#include "app/logic/FileChooser.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/MainFormView.h"
#include "app/logic/PatternHitsCommand.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoverySlot.h"
#include "app/recovery/SnapshotFile.h"
#include "app/recovery/SongMirror.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace {

// CPU time of the calling thread in ms: on a machine shared with other work, the part of a
// pause that is ours rather than the scheduler's.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class TNoFiles : public TFileChooser {
 public:
  std::optional<std::string> Choose(const TRequest&) override { return std::nullopt; }
};

class TNoExport : public TExportRunner {
 public:
  int Export(TSong&, const TRequest&) override { return -1; }
};

void FillLargest(TSong& song) {
  while (song.InstrumentCount() < 16) {
    song.AddInstrument();
    song.Instruments.Last()->NameSample(
        0, "/samples/drum" + std::to_string(song.InstrumentCount()) + ".wav");
  }
  while (song.PatternCount() < TSong::MaxPatterns) song.AddPattern();
  for (int p = 0; p < song.PatternCount(); ++p) {
    TDrumPattern& pattern = *song.Patterns[p];
    pattern.SetBeats(TDrumPattern::MaxBeats);
    pattern.SetStepsPerBeat(TDrumPattern::MaxStepsPerBeat);
    while (pattern.TrackCount < TDrumPattern::MaxTracks) pattern.AddTrack(pattern.TrackCount);
    for (int t = 0; t < pattern.TrackCount; ++t) {
      pattern.Tracks[t]->Instrument = song.Instruments[t];
      for (int s = 0; s < pattern.StepCount(); ++s)
        pattern.SetTrackSingleHit(t, s, 1 + (s + t) % 127);
    }
    if (song.SequenceLength < TSong::MaxSequenceLength)
      song.InsertSequenceEntry(song.SequenceLength, p, 1);
  }
}

struct TLogicHost {
  TMainFormView View;
  TNoFiles Files;
  TNoExport Runner;
  TMainFormLogic Logic{View, Files, Runner};
  TLogicHost() {
    Logic.StartUp(std::nullopt);
    Logic.Song().Clear(true);
    FillLargest(Logic.Song());
    Logic.SongChangedOutsideUndo();
  }
};

void BM_WindowPauseWhileSnapshotting(benchmark::State& state) {
  TLogicHost host;
  QTemporaryDir dir;
  TAutosaver saver(host.Logic, TRecoverySlot::Create(dir.filePath("recovery").toStdString()));
  host.Logic.SetObserver(&saver);
  saver.Configure(true, 500);
  double longestMs = 0;
  double longestCpuMs = 0;
  int step = 0;
  for (auto _ : state) {
    const int written = saver.SnapshotsWritten();
    const int s = step++ % 256;
    host.Logic.Push(new TPatternHitsCommand(host.Logic, 50, "Toggle",
                                            [s](TDrumPattern& p) { p.Tracks[3]->ClearStep(s); }));
    QElapsedTimer gap;
    gap.start();
    double cpuAt = ThreadCpuMs();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const double cpu = ThreadCpuMs();
      longestMs = std::max(longestMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
      longestCpuMs = std::max(longestCpuMs, cpu - cpuAt);
      gap.restart();
      cpuAt = cpu;
    });
    tick.start(0);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (saver.SnapshotsWritten() > written) loop.quit();
    });
    poll.start(1);
    loop.exec();
  }
  host.Logic.SetObserver(nullptr);
  state.counters["longest_pause_ms"] = longestMs;
  state.counters["longest_pause_cpu_ms"] = longestCpuMs;
}
BENCHMARK(BM_WindowPauseWhileSnapshotting)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MirrorSlices(benchmark::State& state) {
  TSong song;
  FillLargest(song);
  TSongMirror mirror;
  mirror.CopyAll(song);  // the steady state: hits of the last pass are reused
  double longestMs = 0;
  double longestCpuMs = 0;
  int slices = 0;
  for (auto _ : state) {
    mirror.Begin();
    slices = 0;
    bool done = false;
    while (!done) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu = ThreadCpuMs();
      done = mirror.Step(song, TAutosaver::SliceBudget);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      longestMs = std::max(longestMs, took.count());
      longestCpuMs = std::max(longestCpuMs, ThreadCpuMs() - cpu);
      ++slices;
    }
  }
  state.counters["longest_slice_ms"] = longestMs;
  state.counters["longest_slice_cpu_ms"] = longestCpuMs;
  state.counters["slices"] = slices;
}
BENCHMARK(BM_MirrorSlices)->Unit(benchmark::kMillisecond);

void BM_MirrorWholePass(benchmark::State& state) {
  TSong song;
  FillLargest(song);
  TSongMirror mirror;
  mirror.CopyAll(song);
  for (auto _ : state) mirror.CopyAll(song);
}
BENCHMARK(BM_MirrorWholePass)->Unit(benchmark::kMillisecond);

void BM_WriterThread(benchmark::State& state) {
  TSong song;
  FillLargest(song);
  TSongMirror mirror;
  mirror.CopyAll(song);
  QTemporaryDir dir;
  const std::string path = dir.filePath("w.rxsnap").toStdString();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = TSongFile::ToBytes(mirror.Copy());
    const std::vector<std::uint8_t> file =
        TSnapshotFile::Encode({"/songs/largest.rx", 1, "0", "Largest", -1, -1}, bytes);
    TSnapshotFile::WriteAtomically(path, file);
    size = file.size();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriterThread)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
