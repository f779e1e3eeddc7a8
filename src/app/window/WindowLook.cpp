#include "app/window/WindowLook.h"

#include <QPainter>

#include "graphics/Fonts.h"

// Temporary: the tiles and icons stand in until the graphics library's are merged.

QFont WindowFont() {
  return MakeFont("Tahoma", 11);
}

QPixmap BackgroundTile(BackgroundTileKind kind) {
  QPixmap tile(256, 256);
  tile.fill(kind == BackgroundTileKind::Top ? QColor(0xb8, 0xbc, 0xc4) : QColor(0xd4, 0xd6, 0xda));
  return tile;
}

QPixmap TiledPixmap(QSize size, qreal ratio, const QPixmap& tile) {
  QPixmap target(size.expandedTo(QSize(1, 1)) * ratio);
  target.setDevicePixelRatio(ratio);
  QPainter painter(&target);
  for (int y = 0; y < size.height(); y += tile.height())
    for (int x = 0; x < size.width(); x += tile.width()) painter.drawPixmap(x, y, tile);
  return target;
}

QIcon ActionIconFor(const char*) {
  return {};
}
