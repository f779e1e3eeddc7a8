#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include "graphics/BeatScaleImage.h"
#include "graphics/DrumInstrumentImage.h"
#include "graphics/DrumhitImage.h"
#include "graphics/PatternNameImage.h"
#include "model/DrumHit.h"

class TDrumHit;

// Everything a hit cell's picture shows. A plain value, so looking a cell up allocates nothing.
struct THitImageKey {
  int TupletStart = 0;
  int PatternLength = 0;
  int NumHits = 0;
  TVelocities Velocities{};
  QRgb Color = 0;
  QRgb Background = 0;
  friend bool operator==(const THitImageKey&, const THitImageKey&) = default;
};
size_t qHash(const THitImageKey& key, size_t seed = 0) noexcept;

// The grid's cells as pictures, each rendered once per distinct content and kept: the cell's
// background with its image inside the 2-pixel margin, looked up by everything it shows (the
// background colour included) plus the look and the device pixel ratio, so a cached cell is
// exactly what filling the cell and rendering its image afresh would give, and painting a cell
// is one copy. Changing the look or the ratio drops every picture.
class TCellImageCache {
 public:
  // Sizes of the images in logical pixels: the name fills its cell, the others leave a
  // 2-pixel margin around them.
  static constexpr int Margin = 2;

  TCellImageCache();

  void SetLook(bool fancy, qreal devicePixelRatio);
  bool Fancy() const { return FancyLook; }
  qreal DevicePixelRatio() const { return Ratio; }

  // Whole cells, at their cell's size. The references stay valid until the next call.
  const QImage& PatternName(const QString& name);
  // A track heading on `background`; `name` and `color` are shown only when `hasInstrument`.
  const QImage& Instrument(bool hasInstrument, const QString& name, const QColor& color,
                           const QColor& background);
  const QImage& BeatScale(int step, int stepsPerBeat, const QColor& background);
  // A hit slot (single hit, tuplet head or continuation) in the instrument's colour.
  const QImage& Hit(const TDrumHit& hit, const QColor& color, const QColor& background);

  // Bitmaps rendered since construction (for tests of the caching) and bitmaps held.
  int RenderCount() const { return Renders; }
  int Size() const;

 private:
  void Clear();
  void Trim();
  // `image` rendered, inside a cell of `width` x `height` filled with `background`.
  QImage Compose(TCellImage& image, int width, int height, const QColor& background);

  bool FancyLook = true;
  qreal Ratio = 1.0;
  TPatternNameImage NameImage;
  TDrumInstrumentImage InstrumentImage;
  TBeatScaleImage BeatScaleImage;
  TDrumhitImage HitImage;
  QHash<QString, QImage> Names;
  QHash<QString, QImage> Instruments;  // colour, background and name
  QHash<QByteArray, QImage> BeatScales;
  QHash<THitImageKey, QImage> Hits;
  int Renders = 0;
};
