/*
 * Renders grid cell pictures on demand and keeps them in four hash tables, one per kind of cell,
 * keyed by everything the picture shows. A lookup that misses trims the tables, sets the fields of
 * the matching reusable image object, renders it and, except for pattern names, draws it into a
 * background-filled cell through Compose. SetLook copies look and ratio into all four image
 * objects and empties the tables.
 */
#include "app/grid/CellImageCache.h"

#include <QByteArray>
#include <QPainter>
#include <type_traits>

#include "app/grid/GridGeometry.h"
#include "model/DrumHit.h"

namespace {

// A pattern holds at most 16 x 256 slots; distinct hits beyond this many mean the bitmaps of
// patterns shown earlier pile up, and starting afresh costs one render per visible cell.
constexpr int MaxHitImages = 8192;
// The name, instrument and beat-scale tables share this smaller cap.
constexpr int MaxTextImages = 1024;

void AppendInt(QByteArray& key, int value) {
  // Appends the value's raw bytes, so three ints give a fixed-length key whose bytes differ
  // whenever any value differs.
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

size_t qHash(const THitImageKey& key, size_t seed) noexcept {
  static_assert(std::has_unique_object_representations_v<THitImageKey>,
                "hashed as bytes: no padding may take part");
  // Hashes the raw bytes; without the assertion, padding bytes of indeterminate value could make
  // equal keys hash differently.
  return qHashBits(&key, sizeof key, seed);
}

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
  // Returns early only when something is already cached; at construction the tables are empty, so
  // this call still configures the image objects.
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
  // A full table is emptied whole, not pruned. Since this runs before each insert, a table can
  // hold one entry over its cap until the next miss.
  if (Hits.size() > MaxHitImages) Hits.clear();
  if (Names.size() > MaxTextImages) Names.clear();
  if (BeatScales.size() > MaxTextImages) BeatScales.clear();
  if (Instruments.size() > MaxTextImages) Instruments.clear();
}

QImage TCellImageCache::Compose(TCellImage& image, int width, int height,
                                const QColor& background) {
  ++Renders;
  // Device pixels, rounded up: a 32-pixel column at ratio 1.3 is 41.6, giving 42.
  QImage cell(qCeil(width * Ratio), qCeil(height * Ratio), QImage::Format_RGB32);
  cell.setDevicePixelRatio(Ratio);
  cell.fill(background);
  // The image's own Render() is called by the caller after setting its fields.
  QPainter painter(&cell);
  painter.drawImage(QPoint(Margin, Margin), image.Bitmap);
  return cell;
}

const QImage& TCellImageCache::PatternName(const QString& name) {
  auto found = Names.constFind(name);
  if (found != Names.constEnd()) return *found;
  // Trimming before the insert keeps the new entry from being cleared by this same call.
  Trim();
  NameImage.Text = name;
  NameImage.Render();
  // Pattern names skip Compose, so their render is counted here.
  ++Renders;
  return *Names.insert(name, NameImage.Bitmap);
}

const QImage& TCellImageCache::Instrument(bool hasInstrument, const QString& name,
                                          const QColor& color, const QColor& background) {
  // Without an instrument the image shows neither name nor colour.
  const QString key =
      QString::number(background.rgb(), 16) + QLatin1Char(':') +
      (hasInstrument ? QString::number(color.rgb(), 16) + QLatin1Char(':') + name : QString());
  // Instrument-less headings on one background get the same key, so they share one picture.
  auto found = Instruments.constFind(key);
  if (found != Instruments.constEnd()) return *found;
  Trim();
  InstrumentImage.HasInstrument = hasInstrument;
  // Without an instrument, Text and Color keep their last values; the key ignores them then.
  if (hasInstrument) {
    InstrumentImage.Text = name;
    InstrumentImage.Color = color;
  }
  InstrumentImage.Render();
  return *Instruments.insert(key, Compose(InstrumentImage, TGridGeometry::HeadingColumnWidth,
                                          TGridGeometry::RowHeight, background));
}

const QImage& TCellImageCache::BeatScale(int step, int stepsPerBeat, const QColor& background) {
  QByteArray key;
  AppendInt(key, step);
  AppendInt(key, stepsPerBeat);
  AppendInt(key, static_cast<int>(background.rgb()));
  auto found = BeatScales.constFind(key);
  if (found != BeatScales.constEnd()) return *found;
  Trim();
  BeatScaleImage.Step = step;
  BeatScaleImage.StepsPerBeat = stepsPerBeat;
  BeatScaleImage.Render();
  return *BeatScales.insert(key, Compose(BeatScaleImage, TGridGeometry::ColumnWidth,
                                         TGridGeometry::RowHeight, background));
}

const QImage& TCellImageCache::Hit(const TDrumHit& hit, const QColor& color,
                                   const QColor& background) {
  const THitImageKey key{hit.TupletStart, hit.PatternLength, hit.NumHits,
                         hit.Velocities,  color.rgb(),       background.rgb()};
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
  return *Hits.insert(
      key, Compose(HitImage, TGridGeometry::ColumnWidth, TGridGeometry::RowHeight, background));
}
