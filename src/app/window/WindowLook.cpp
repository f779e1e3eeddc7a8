#include "app/window/WindowLook.h"

#include <QFontDatabase>
#include <QPainter>

// Temporary: these stand in until the graphics library's fonts, tiles and icons are merged.

QFont WindowFont() {
  static const bool registered = [] {
    QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahoma.ttf");
    QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahomabd.ttf");
    return true;
  }();
  (void)registered;
  QFont font("Tahoma");
  font.setPixelSize(11);
  return font;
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
