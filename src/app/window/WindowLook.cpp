/*
 * Fills a pixmap with a repeated tile, giving at least one pixel per side.
 */
#include "app/window/WindowLook.h"

#include "graphics/Bitmaps.h"

QPixmap TiledPixmap(QSize size, qreal ratio, const QImage& tile) {
  QPixmap target(size.expandedTo(QSize(1, 1)) * ratio);
  target.setDevicePixelRatio(ratio);
  TileBitmap(target, tile);
  return target;
}
