#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <set>

// Reading rendered cell bitmaps in logical pixels, whatever their device pixel ratio.

inline int RatioOf(const QImage& image) {
  return qRound(image.devicePixelRatio());
}

// The colour of logical pixel (x, y); at an integer ratio above 1, every device pixel it covers
// must agree, else an invalid colour is returned (the comparison in the test then fails).
inline QColor LogicalPixel(const QImage& image, int x, int y) {
  const int r = RatioOf(image);
  const QRgb first = image.pixel(x * r, y * r);
  for (int dy = 0; dy < r; ++dy)
    for (int dx = 0; dx < r; ++dx)
      if (image.pixel(x * r + dx, y * r + dy) != first) return QColor();
  return QColor(first);
}

inline QString Rgb(const QColor& c) {
  if (!c.isValid()) return "(mixed)";
  return QString("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The device pixels of a logical rectangle.
inline QImage LogicalCrop(const QImage& image, const QRect& logical) {
  const int r = RatioOf(image);
  return image.copy(logical.x() * r, logical.y() * r, logical.width() * r, logical.height() * r);
}

// Distinct colours in a logical rectangle.
inline std::set<QRgb> ColoursIn(const QImage& image, const QRect& logical) {
  std::set<QRgb> colours;
  const QImage crop = LogicalCrop(image, logical);
  for (int y = 0; y < crop.height(); ++y)
    for (int x = 0; x < crop.width(); ++x) colours.insert(crop.pixel(x, y) | 0xFF000000u);
  return colours;
}

// Bounding box, in device pixels, of the pixels of one colour; empty when there are none.
inline QRect DeviceBoxOf(const QImage& image, const QColor& colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)) == colour) box |= QRect(x, y, 1, 1);
  return box;
}
