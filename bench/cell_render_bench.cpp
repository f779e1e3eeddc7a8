// Rendering the pattern grid's cell images: every painted cell renders its image afresh, so a
// full repaint of a 16-track, 16-step pattern renders 289 images (the name, 16 headings, 16
// beat-scale cells and 256 hit cells, a mix of single hits, tuplets and continuations). Run for
// both looks at device pixel ratios 1 and 2.
//
// Also: fitting a 10,000-character instrument name into a 92-pixel heading (one call; a name
// that long must not stall a repaint).
//
// Reported: the time of one full grid render and cells_per_s. The goal is a full repaint in
// well under one 60 Hz frame (16.7 ms) with the fancy look at ratio 2, so that a moving play
// cursor (which repaints two columns per step) costs a small share of a core.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "graphics/BeatScaleImage.h"
#include "graphics/CellPainting.h"
#include "graphics/DrumInstrumentImage.h"
#include "graphics/DrumhitImage.h"
#include "graphics/PatternNameImage.h"

namespace {

constexpr int Tracks = 16;
constexpr int Steps = 16;

void BM_FullGridRender(benchmark::State& state) {
  const bool fancy = state.range(0) != 0;
  const qreal ratio = static_cast<qreal>(state.range(1));
  TPatternNameImage name;
  TDrumInstrumentImage heading;
  TBeatScaleImage beat;
  TDrumhitImage hit;
  heading.Width = 92;
  heading.Height = beat.Width = beat.Height = hit.Width = hit.Height = 28;
  for (TCellImage* image : std::initializer_list<TCellImage*>{&name, &heading, &beat, &hit}) {
    image->Fancy = fancy;
    image->DevicePixelRatio = ratio;
  }
  name.Text = "Verse with a long name";
  qint64 sink = 0;
  for (auto _ : state) {
    name.Render();
    sink += name.Bitmap.width();
    for (int step = 0; step < Steps; ++step) {
      beat.Step = step;
      beat.Render();
      sink += beat.Bitmap.width();
    }
    for (int track = 0; track < Tracks; ++track) {
      heading.HasInstrument = track % 5 != 4;
      heading.Text = QString("Instrument number %1").arg(track);
      heading.Color = QColor::fromHsv(track * 22, 200, 220);
      heading.Render();
      sink += heading.Bitmap.width();
      hit.Color = heading.Color;
      for (int step = 0; step < Steps; ++step) {
        hit.HasHit = true;
        const bool tupletHead = step % 8 == 4;
        const bool continuation = step % 8 == 5;
        hit.NumHits = tupletHead ? 3 : 1;
        hit.PatternLength = tupletHead ? 2 : 1;
        hit.TupletStart = continuation ? step - 1 : -1;
        hit.Velocities[0] = (step * 37 + track * 11) % 128;
        hit.Render();
        sink += hit.Bitmap.width();
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  const int cells = 1 + Steps + Tracks + Tracks * Steps;
  state.counters["cells_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * cells, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FullGridRender)
    ->ArgNames({"fancy", "ratio"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond);

void BM_ShortenLongName(benchmark::State& state) {
  const QFont font = CellFont("Arial", 8);
  const QString name = QString(10000, QChar('n')) + "X";
  qsizetype sink = 0;
  for (auto _ : state) sink += ShortenText(name, font, 92).size();
  benchmark::DoNotOptimize(sink);
}

BENCHMARK(BM_ShortenLongName)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
