#pragma once

#include <QImage>

class QPaintDevice;

// The program's pictures, kept in a Qt resource file inside rx_graphics.

// Makes the library's resources available to QFile/QIcon under ":/graphics/". A static library's
// resources are not registered by themselves; every function here calls it first, so only code
// that opens the resource paths directly needs to call it. Safe to call more than once.
void InitGraphicsResources();

// Bitmap resource 1 (the tile behind the window's body and its dialogs) or 2 (the tile behind
// the menu and tool bars): 256 x 256 pixels. Null for any other id.
QImage LoadBitmapResource(int id);

// Covers the whole target with copies of the tile: at (0, 0), then at every multiple of the
// tile's width and height, left to right and top to bottom. Sizes are logical pixels, so on a
// target with a device pixel ratio of 2 each tile pixel covers 2 x 2 device pixels. A null or
// empty tile leaves the target alone.
void TileBitmap(QPaintDevice& target, const QImage& tile);
