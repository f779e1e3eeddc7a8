#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

// The window's look: the textures behind the panels and in the dialogs. Its font is
// WindowFont() of graphics/Fonts.h.
#include "graphics/Fonts.h"

// A picture of `size` logical pixels at `ratio` device pixels per pixel, covered with `tile`
// from its top-left corner on.
QPixmap TiledPixmap(QSize size, qreal ratio, const QImage& tile);
