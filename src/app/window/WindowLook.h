#pragma once

#include <QFont>
#include <QPixmap>
#include <QSize>

// The window's look: its font and the textures behind the panels and in the dialogs.

// Tahoma, 11 pixels high: the font of the window and, through it, of every dialog.
QFont WindowFont();

enum class BackgroundTileKind {
  Top,     // behind the menu bar and the tool bars (bitmap resource 2)
  Bottom,  // behind the panels, and the background of every dialog (bitmap resource 1)
};
QPixmap BackgroundTile(BackgroundTileKind kind);

// A picture of `size` logical pixels at `ratio` device pixels per pixel, covered with `tile`
// from its top-left corner on.
QPixmap TiledPixmap(QSize size, qreal ratio, const QPixmap& tile);
