#include "app/grid/CellImageCache.h"

#include <QByteArray>

#include "app/grid/GridGeometry.h"
#include "model/DrumHit.h"

namespace {

// A pattern holds at most 16 x 256 slots; distinct hits beyond this many mean the bitmaps of
// patterns shown earlier pile up, and starting afresh costs one render per visible cell.
constexpr int MaxHitImages = 8192;
constexpr int MaxTextImages = 1024;

void AppendInt(QByteArray& key, int value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

TCellImageCache::TCellImageCache() {
  using G = TGridGeometry;
  NameImage.Width = G::HeadingColumnWidth;
  NameImage.Height = G::RowHeight;
  InstrumentImage.Width = G::HeadingColumnWidth - 2 * Margin;
  InstrumentImage.Height = G::RowHeight - 2 * Margin;
  BeatScaleImage.Width = G::ColumnWidth - 2 * Margin;
  BeatScaleImage.Height = G::RowHeight - 2 * Margin;
  HitImage.Width = G::ColumnWidth - 2 * Margin;
  HitImage.Height = G::RowHeight - 2 * Margin;
  SetLook(true, 1.0);
}

void TCellImageCache::SetLook(bool fancy, qreal devicePixelRatio) {
  if (devicePixelRatio <= 0) devicePixelRatio = 1.0;
  if (fancy == FancyLook && devicePixelRatio == Ratio && Size() > 0) return;
  FancyLook = fancy;
  Ratio = devicePixelRatio;
  for (TCellImage* image :
       {static_cast<TCellImage*>(&NameImage), static_cast<TCellImage*>(&InstrumentImage),
        static_cast<TCellImage*>(&BeatScaleImage), static_cast<TCellImage*>(&HitImage)}) {
    image->Fancy = fancy;
    image->DevicePixelRatio = devicePixelRatio;
  }
  Clear();
}

int TCellImageCache::Size() const {
  return static_cast<int>(Names.size() + Instruments.size() + BeatScales.size() + Hits.size());
}

void TCellImageCache::Clear() {
  Names.clear();
  Instruments.clear();
  BeatScales.clear();
  Hits.clear();
}

void TCellImageCache::Trim() {
  if (Hits.size() > MaxHitImages) Hits.clear();
  if (Names.size() > MaxTextImages) Names.clear();
  if (Instruments.size() > MaxTextImages) Instruments.clear();
}

const QImage& TCellImageCache::PatternName(const QString& name) {
  auto found = Names.constFind(name);
  if (found != Names.constEnd()) return *found;
  Trim();
  NameImage.Text = name;
  NameImage.Render();
  ++Renders;
  return *Names.insert(name, NameImage.Bitmap);
}

const QImage& TCellImageCache::Instrument(bool hasInstrument, const QString& name,
                                          const QColor& color) {
  // Without an instrument the image shows neither name nor colour.
  const QString key =
      hasInstrument ? QString::number(color.rgb(), 16) + QLatin1Char(':') + name : QString();
  auto found = Instruments.constFind(key);
  if (found != Instruments.constEnd()) return *found;
  Trim();
  InstrumentImage.HasInstrument = hasInstrument;
  if (hasInstrument) {
    InstrumentImage.Text = name;
    InstrumentImage.Color = color;
  }
  InstrumentImage.Render();
  ++Renders;
  return *Instruments.insert(key, InstrumentImage.Bitmap);
}

const QImage& TCellImageCache::BeatScale(int step, int stepsPerBeat) {
  const quint64 key =
      (static_cast<quint64>(static_cast<quint32>(step)) << 32) | static_cast<quint32>(stepsPerBeat);
  auto found = BeatScales.constFind(key);
  if (found != BeatScales.constEnd()) return *found;
  BeatScaleImage.Step = step;
  BeatScaleImage.StepsPerBeat = stepsPerBeat;
  BeatScaleImage.Render();
  ++Renders;
  return *BeatScales.insert(key, BeatScaleImage.Bitmap);
}

const QImage& TCellImageCache::Hit(const TDrumHit& hit, const QColor& color) {
  QByteArray key;
  key.reserve(14 * sizeof(int));
  AppendInt(key, hit.TupletStart);
  AppendInt(key, hit.PatternLength);
  AppendInt(key, hit.NumHits);
  for (int velocity : hit.Velocities) AppendInt(key, velocity);
  AppendInt(key, static_cast<int>(color.rgb()));
  auto found = Hits.constFind(key);
  if (found != Hits.constEnd()) return *found;
  Trim();
  HitImage.HasHit = true;
  HitImage.TupletStart = hit.TupletStart;
  HitImage.PatternLength = hit.PatternLength;
  HitImage.NumHits = hit.NumHits;
  for (int i = 0; i < TDrumHit::MaxNumHits; ++i) HitImage.Velocities[i] = hit.Velocities[i];
  HitImage.Color = color;
  HitImage.Render();
  ++Renders;
  return *Hits.insert(key, HitImage.Bitmap);
}
