#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QSize>

// The window's look: its font, the textures behind the panels and the actions' icons.

// Tahoma, 11 pixels high: the font of the window and, through it, of every dialog.
QFont WindowFont();

enum class BackgroundTileKind {
  Top,     // behind the menu bar and the tool bars
  Bottom,  // behind the panels, and the background of every dialog
};
QPixmap BackgroundTile(BackgroundTileKind kind);

// A picture of `size` logical pixels at `ratio` device pixels per pixel, covered with `tile`
// from its top-left corner on.
QPixmap TiledPixmap(QSize size, qreal ratio, const QPixmap& tile);

// The icon of the action with this name (empty when it has none).
QIcon ActionIconFor(const char* actionName);
