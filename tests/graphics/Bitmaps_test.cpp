/*
 * Checks the background tiles. Ids 1 and 2 must load as two different 256 by 256 images, and any
 * other id as a null image. TileBitmap must repeat a tile from the top-left corner over every
 * pixel of a QImage or QPixmap, counting in logical pixels. A null tile or an empty target must
 * change nothing.
 */
#include "graphics/Bitmaps.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPixmap>

namespace {

// A tile whose every pixel tells where in the tile it is.
QImage CoordinateTile(int width, int height) {
  // Red and green hold x and y modulo 256, so a pixel copied from the wrong place shows the wrong
  // colour; blue is always 7.
  QImage tile(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) tile.setPixel(x, y, qRgb(x % 256, y % 256, 7));
  return tile;
}

TEST(LoadBitmapResource, TheTwoBackgroundTilesAre256Square) {
  for (const int id : {1, 2}) {
    const QImage tile = LoadBitmapResource(id);
    ASSERT_FALSE(tile.isNull()) << id;
    EXPECT_EQ(tile.size(), QSize(256, 256)) << id;
  }
  EXPECT_NE(LoadBitmapResource(1), LoadBitmapResource(2));
  for (const int id : {0, 3, -1}) EXPECT_TRUE(LoadBitmapResource(id).isNull()) << id;
  // Registered for direct use by path as well.
  EXPECT_TRUE(QFile::exists(":/graphics/tile1.png"));
}

TEST(TileBitmap, CoversEveryPixelWithTheTileRepeatedFromTheTopLeft) {
  struct Case {
    QSize tile, target;
  };
  // Targets smaller than, equal to and one past the tile; wide and flat; tiles that do not divide
  // the target (3 by 5 into 20 by 21); and a 1 by 1 tile.
  const Case cases[] = {
      {{256, 256}, {1, 1}},     {{256, 256}, {255, 256}}, {{256, 256}, {256, 256}},
      {{256, 256}, {257, 513}}, {{256, 256}, {1000, 30}}, {{3, 5}, {20, 21}},
      {{1, 1}, {9, 4}},
  };
  for (const Case& c : cases) {
    const QImage tile = CoordinateTile(c.tile.width(), c.tile.height());
    QImage target(c.target, QImage::Format_RGB32);
    // Magenta's blue of 255 never occurs in the tile, so any pixel left unpainted fails.
    target.fill(Qt::magenta);
    TileBitmap(target, tile);
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        ASSERT_EQ(target.pixel(x, y), tile.pixel(x % tile.width(), y % tile.height()))
            << "tile " << c.tile.width() << "x" << c.tile.height() << " target " << c.target.width()
            << "x" << c.target.height() << " at " << x << "," << y;
  }
}

TEST(TileBitmap, CoversAHighDensityTargetInLogicalPixels) {
  const QImage tile = CoordinateTile(256, 256);
  // 600 by 540 device pixels at ratio 2: each tile pixel covers 2 by 2 device pixels, hence x / 2
  // and y / 2.
  QImage target(QSize(300, 270) * 2, QImage::Format_RGB32);
  target.setDevicePixelRatio(2);
  target.fill(Qt::magenta);
  TileBitmap(target, tile);
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x)
      ASSERT_EQ(target.pixel(x, y), tile.pixel((x / 2) % 256, (y / 2) % 256)) << x << "," << y;

  // A pixmap, as a window keeps its background, the same way.
  QPixmap pixmap(600, 40);
  pixmap.setDevicePixelRatio(2);
  TileBitmap(pixmap, tile);
  const QImage drawn = pixmap.toImage();
  // Device row 39 is logical row 19.
  for (int x = 0; x < 600; ++x) ASSERT_EQ(drawn.pixel(x, 39), tile.pixel((x / 2) % 256, 19));
}

TEST(TileBitmap, ANullTileOrAnEmptyTargetChangesNothing) {
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(Qt::magenta);
  const QImage before = target;
  TileBitmap(target, QImage());
  EXPECT_EQ(target, before);
  QImage empty;
  TileBitmap(empty, CoordinateTile(4, 4));  // must not hang or crash
  EXPECT_TRUE(empty.isNull());
}

}  // namespace
