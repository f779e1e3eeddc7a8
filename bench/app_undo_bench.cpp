// The cost of the undo path for hit edits on the largest pattern the editor can make (16 tracks
// of 256 steps, every step holding a hit, a third of them tuplets): taking one snapshot of its
// hits, and one whole edit pushed on the undo stack, undone and redone. For comparison, a
// snapshot of the whole largest song (101 such patterns) as its file bytes, the alternative
// design of undo by song snapshots.
//
// Reported: time per operation, and the bytes one hit-edit command keeps (two snapshots).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "app/logic/DirectExportRunner.h"
#include "app/logic/FileChooser.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/MainFormView.h"
#include "app/logic/PatternHitsCommand.h"
#include "export/ExportLog.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace {

class TNoFiles : public TFileChooser {
 public:
  std::optional<std::string> Choose(const TRequest&) override { return std::nullopt; }
};

class TNoLog : public TExportLog {
 public:
  void AddLine(const std::string&) override {}
  void AppendToLast(const std::string&) override {}
};

// Fills `pattern` to the largest size, a hit on every step.
void FillLargest(TDrumPattern& pattern) {
  pattern.SetBeats(TDrumPattern::MaxBeats);
  pattern.SetStepsPerBeat(TDrumPattern::MaxStepsPerBeat);
  while (pattern.TrackCount < TDrumPattern::MaxTracks) pattern.AddTrack(pattern.TrackCount);
  for (int t = 0; t < pattern.TrackCount; ++t) {
    for (int s = 0; s < pattern.StepCount(); s += 3) {
      pattern.SetTrackSingleHit(t, s, 100);
      pattern.SetTrackTuplet(t, s + 1, 3, 2, {90, 80, 70});
    }
  }
}

// What a command keeps for an edit of the given tracks: their hits before and after.
std::size_t SnapshotBytes(const TPatternHitsCommand::TSnapshot& snapshot) {
  std::size_t bytes = sizeof(snapshot);
  for (const auto& track : snapshot.Tracks) {
    bytes += sizeof(track) + track.Slots.capacity() * sizeof(track.Slots[0]);
  }
  return bytes;
}

struct TLogicHost {
  TMainFormView View;
  TNoFiles Files;
  TNoLog Log;
  TDirectExportRunner Runner{Log};
  TMainFormLogic Logic{View, Files, Runner};
  TLogicHost() {
    Logic.StartUp(std::nullopt);
    FillLargest(*Logic.Song().Patterns[0]);
    Logic.SongChangedOutsideUndo();
  }
};

void BM_SnapshotOfLargestPattern(benchmark::State& state) {
  TLogicHost host;
  const TDrumPattern& pattern = *host.Logic.Song().Patterns[0];
  for (auto _ : state) {
    TPatternHitsCommand::TSnapshot snapshot = TPatternHitsCommand::Take(pattern);
    benchmark::DoNotOptimize(snapshot);
  }
  TPatternHitsCommand::TSnapshot one = TPatternHitsCommand::Take(pattern);
  state.counters["pattern_snapshot_bytes"] = static_cast<double>(SnapshotBytes(one));
  one.Tracks.resize(1);
  // A command that changed one track keeps that track twice.
  state.counters["one_track_command_bytes"] = static_cast<double>(2 * SnapshotBytes(one));
}
BENCHMARK(BM_SnapshotOfLargestPattern)->Unit(benchmark::kMicrosecond);

// One hit toggled through the stack (edit and two snapshots), then undone and redone.
void BM_HitEditPushUndoRedo(benchmark::State& state) {
  TLogicHost host;
  TMainFormLogic& logic = host.Logic;
  int step = 0;
  for (auto _ : state) {
    const int s = step++ % 256;
    logic.Push(new TPatternHitsCommand(logic, 0, "Toggle", [s](TDrumPattern& p) {
      if (p.Tracks[5]->Hits[s]) {
        p.Tracks[5]->ClearStep(s);
      } else {
        p.SetTrackSingleHit(5, s, 64);
      }
    }));
    logic.UndoEdit();
    logic.RedoEdit();
  }
  state.counters["commands_kept"] = logic.UndoStack().count();
}
BENCHMARK(BM_HitEditPushUndoRedo)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The alternative: the whole largest song as file bytes, once per edit.
void BM_WholeSongSnapshot(benchmark::State& state) {
  TSong song;
  for (int p = 0; p < TSong::MaxPatterns; ++p) {
    song.AddPattern();
    FillLargest(*song.Patterns[p]);
  }
  std::size_t size = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = TSongFile::ToBytes(song);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WholeSongSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
