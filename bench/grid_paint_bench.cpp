// Painting the pattern grid on the offscreen platform: a full repaint of the largest pattern
// (16 tracks x 256 steps) in both looks at pixel ratios 1 and 2, with the cell images already
// cached and with the cache empty, a full repaint of the 16 x 64 cells a window shows, and one
// step of the play cursor on a grid that shows 16
// tracks x 64 steps (the old and the new column repainted, a page turned every 64 steps).
//
// Goals: a full repaint under 16 ms; at 500 bpm (a step every 30 ms) the cursor costs the GUI
// thread under 10 % of one core, i.e. a step under 3 ms on average.
//
// The cursor steps are painted at the screen's ratio: run with QT_SCALE_FACTOR=2 for ratio 2.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <memory>

#include "app/grid/PatternGrid.h"
#include "audio/AudioStartup.h"
#include "model/Song.h"

namespace {

// The largest pattern: 16 tracks of 256 steps, each with its own instrument colour, holding
// single hits of every velocity and tuplets of every shape, about half the slots filled.
std::unique_ptr<TSong> LargestSong() {
  auto song = std::make_unique<TSong>();
  song->AddPattern();
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.SetBeats(16);
  pattern.SetStepsPerBeat(16);
  QRandomGenerator random(12345);
  for (int t = 0; t < TDrumPattern::MaxTracks; ++t) {
    song->AddInstrument();
    TDrumInstrument& instrument = *song->Instruments[t];
    instrument.Name = "Instrument " + std::to_string(t + 1);
    instrument.Color = random.generate() & 0xFFFFFF;
    pattern.AddTrack(t);
    pattern.Tracks[t]->Instrument = &instrument;
    for (int step = 0; step < pattern.StepCount(); ++step) {
      const int kind = random.bounded(8);
      if (kind < 3) {
        pattern.SetTrackSingleHit(t, step, 1 + random.bounded(127));
      } else if (kind == 3) {
        TVelocities velocities{};
        for (int& v : velocities) v = random.bounded(128);
        const int length = 1 + random.bounded(4);
        pattern.SetTrackTuplet(t, step, 2 + random.bounded(8), length, velocities);
        step += length - 1;
      }
    }
  }
  return song;
}

TSong& Song() {
  static std::unique_ptr<TSong> song = LargestSong();
  return *song;
}

// Paints the whole grid into an image of the content's size.
void BM_FullRepaint(benchmark::State& state) {
  const bool fancy = state.range(0) != 0;
  const qreal ratio = static_cast<qreal>(state.range(1));
  const bool cached = state.range(2) != 0;
  TPatternGrid grid;
  grid.SetPattern(&Song(), 0);
  grid.SetPlayCursorEnabled(true);
  grid.RefreshPatternGrid();
  grid.SetFancy(fancy);
  const QSize content(grid.Geometry().ContentWidth(), grid.Geometry().ContentHeight());
  // Frame and scroll bars aside, the viewport shows everything.
  grid.resize(content + QSize(60, 60));
  QImage target(content * ratio, QImage::Format_RGB32);
  target.setDevicePixelRatio(ratio);
  const QRegion all(QRect(QPoint(0, 0), content));
  {
    QPainter painter(&target);
    grid.PaintCells(painter, all);
  }
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      grid.Images().SetLook(!fancy, ratio);  // drops every image
      state.ResumeTiming();
    }
    QPainter painter(&target);
    grid.PaintCells(painter, all);
  }
  state.counters["cells"] = 257.0 * 17.0;
}
BENCHMARK(BM_FullRepaint)
    ->ArgNames({"fancy", "ratio", "cached"})
    ->ArgsProduct({{1, 0}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The floor under BM_FullRepaint: filling the same target once with one colour. At ratio 2 the
// largest pattern is 17090 x 1122 device pixels (77 MB), so the full repaint is bound by memory
// bandwidth rather than by the painting code; compare the two on the same machine.
void BM_FillFloor(benchmark::State& state) {
  const qreal ratio = static_cast<qreal>(state.range(0));
  TPatternGrid grid;
  grid.SetPattern(&Song(), 0);
  grid.RefreshPatternGrid();
  const QSize content(grid.Geometry().ContentWidth(), grid.Geometry().ContentHeight());
  QImage target(content * ratio, QImage::Format_RGB32);
  target.setDevicePixelRatio(ratio);
  target.fill(Qt::white);
  for (auto _ : state) {
    target.fill(Qt::white);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["MB"] = target.sizeInBytes() / 1e6;
}
BENCHMARK(BM_FillFloor)->ArgNames({"ratio"})->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A full repaint of what a window shows of it: 16 tracks x 64 steps (the window's whole
// grid after a refresh), the cell pictures cached.
void BM_VisibleRepaint(benchmark::State& state) {
  const bool fancy = state.range(0) != 0;
  const qreal ratio = static_cast<qreal>(state.range(1));
  TPatternGrid grid;
  grid.SetPattern(&Song(), 0);
  grid.RefreshPatternGrid();
  grid.SetFancy(fancy);
  const QSize visible(TGridGeometry::ColumnLeft(65), TGridGeometry::RowTop(17));
  grid.resize(visible + QSize(60, 60));
  QImage target(visible * ratio, QImage::Format_RGB32);
  target.setDevicePixelRatio(ratio);
  const QRegion all(QRect(QPoint(0, 0), visible));
  {
    QPainter painter(&target);
    grid.PaintCells(painter, all);
  }
  for (auto _ : state) {
    QPainter painter(&target);
    grid.PaintCells(painter, all);
  }
}
BENCHMARK(BM_VisibleRepaint)
    ->ArgNames({"fancy", "ratio"})
    ->ArgsProduct({{1, 0}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// One play-cursor step while the song plays, through the widget's own repaint path: the step
// handler, the paint of the two columns into the backing store and its flush. Averaged over
// whole passes of the pattern, so the page turns are included.
void BM_CursorStep(benchmark::State& state) {
  const bool fancy = state.range(0) != 0;
  TSong& song = Song();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.SetTempo(1);  // the clock stays on its first step; the benchmark moves the position
  song.PlayPattern(0, false);
  if (!song.Playing) {
    state.SkipWithError("playback did not start");
    return;
  }
  TPatternGrid grid;
  grid.SetPattern(&song, 0);
  grid.SetFancy(fancy);
  grid.RefreshPatternGrid();
  // 16 tracks x 64 steps in view.
  grid.resize(QSize(TGridGeometry::ColumnLeft(65), TGridGeometry::RowTop(17)) + QSize(20, 20));
  grid.show();
  QApplication::processEvents();
  int position = pattern.Position;
  for (auto _ : state) {
    position = (position + 1) % pattern.StepCount();
    pattern.Position = position;
    grid.UpdatePlayCursor();
    QApplication::processEvents();
  }
  song.Stop();
  state.counters["ratio"] = grid.devicePixelRatioF();
  state.counters["visible_steps"] =
      (grid.viewport()->width() - TGridGeometry::FixedWidth()) / TGridGeometry::ColumnPitch;
}
BENCHMARK(BM_CursorStep)
    ->ArgNames({"fancy"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2560);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("RUXBEAT_AUDIO_DEVICE")) qputenv("RUXBEAT_AUDIO_DEVICE", "null");
  QApplication app(argc, argv);
  if (!InitAudio()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
