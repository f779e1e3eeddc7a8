#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include "graphics/BeatScaleImage.h"
#include "graphics/DrumInstrumentImage.h"
#include "graphics/DrumhitImage.h"
#include "graphics/PatternNameImage.h"

class TDrumHit;

// The grid's four cell images, each rendered once per distinct content and kept: a bitmap is
// looked up by everything it shows plus the look and the device pixel ratio, so a cached
// bitmap is exactly what rendering afresh would give. Changing the look or the ratio drops
// every bitmap.
class TCellImageCache {
 public:
  // Sizes of the images in logical pixels: the name fills its cell, the others leave a
  // 2-pixel margin around them.
  static constexpr int Margin = 2;

  TCellImageCache();

  void SetLook(bool fancy, qreal devicePixelRatio);
  bool Fancy() const { return FancyLook; }
  qreal DevicePixelRatio() const { return Ratio; }

  const QImage& PatternName(const QString& name);
  // A track heading; `name` and `color` are shown only when `hasInstrument`.
  const QImage& Instrument(bool hasInstrument, const QString& name, const QColor& color);
  const QImage& BeatScale(int step, int stepsPerBeat);
  // A hit slot (single hit, tuplet head or continuation) in the instrument's colour.
  const QImage& Hit(const TDrumHit& hit, const QColor& color);

  // Bitmaps rendered since construction (for tests of the caching) and bitmaps held.
  int RenderCount() const { return Renders; }
  int Size() const;

 private:
  void Clear();
  void Trim();

  bool FancyLook = true;
  qreal Ratio = 1.0;
  TPatternNameImage NameImage;
  TDrumInstrumentImage InstrumentImage;
  TBeatScaleImage BeatScaleImage;
  TDrumhitImage HitImage;
  QHash<QString, QImage> Names;
  QHash<QString, QImage> Instruments;
  QHash<quint64, QImage> BeatScales;
  QHash<QByteArray, QImage> Hits;
  int Renders = 0;
};
