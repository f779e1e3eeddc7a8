/*
 * Registers the graphics resources once and loads the two tile bitmaps from them. TileBitmap then
 * repeats a tile over a whole paint device.
 */
#include "graphics/Bitmaps.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>
#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void RegisterGraphicsResourceFile() {
  Q_INIT_RESOURCE(rx_graphics);
}

void InitGraphicsResources() {
  static std::once_flag once;
  // std::call_once runs the registration a single time, even when several threads call in at once.
  std::call_once(once, RegisterGraphicsResourceFile);
}

QImage LoadBitmapResource(int id) {
  InitGraphicsResources();
  switch (id) {
    case 1:
      return QImage(":/graphics/tile1.png");
    case 2:
      return QImage(":/graphics/tile2.png");
    default:
      return QImage();
  }
}

void TileBitmap(QPaintDevice& target, const QImage& tile) {
  if (tile.isNull()) return;
  const qreal tileRatio = tile.devicePixelRatio();
  const int tileWidth = qCeil(tile.width() / tileRatio);
  const int tileHeight = qCeil(tile.height() / tileRatio);
  if (tileWidth <= 0 || tileHeight <= 0) return;
  const qreal ratio = target.devicePixelRatioF();
  // Rounding up covers partial tiles at the far edges. For example, a 600-wide target and a
  // 256-wide tile give tiles at x 0, 256 and 512, and the last one is cut off by the target.
  const int width = qCeil(target.width() / ratio);
  const int height = qCeil(target.height() / ratio);
  if (width <= 0 || height <= 0) return;
  QPainter painter(&target);
  for (int y = 0; y < height; y += tileHeight)
    for (int x = 0; x < width; x += tileWidth) painter.drawImage(QPoint(x, y), tile);
}
