#include "app/dialogs/TiledDialog.h"

#include <QPainter>
#include <QResizeEvent>

#include "app/window/WindowLook.h"
#include "graphics/Bitmaps.h"

TTiledDialog::TTiledDialog(QWidget* parent) : QDialog(parent), Tile(LoadBitmapResource(1)) {
  if (parent != nullptr) setFont(parent->window()->font());
  // The bitmap covers the whole dialog: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent, !Tile.isNull());
}

void TTiledDialog::RenewBackground() {
  BackgroundBitmap = Tile.isNull() || size().isEmpty()
                         ? QPixmap()
                         : TiledPixmap(size(), devicePixelRatioF(), Tile);
}

void TTiledDialog::resizeEvent(QResizeEvent* event) {
  RenewBackground();
  QDialog::resizeEvent(event);
}

void TTiledDialog::paintEvent(QPaintEvent* event) {
  if (BackgroundBitmap.isNull()) {
    QDialog::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, BackgroundBitmap);
}
