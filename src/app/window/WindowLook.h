#pragma once

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The window's look: its font and the textures behind the panels and in the dialogs.

// Tahoma, 11 pixels high: the font of the window and, through it, of every dialog.
QFont WindowFont();

// A picture of `size` logical pixels at `ratio` device pixels per pixel, covered with `tile`
// from its top-left corner on.
QPixmap TiledPixmap(QSize size, qreal ratio, const QImage& tile);
