#include "app/dialogs/TiledDialog.h"

#include <QPainter>
#include <QResizeEvent>

#include "app/dialogs/DialogTile.h"

TTiledDialog::TTiledDialog(QWidget* parent) : QDialog(parent), Tile(DialogTile()) {
  if (parent != nullptr) setFont(parent->window()->font());
  // The bitmap covers the whole dialog: nothing needs erasing first.
  setAttribute(Qt::WA_OpaquePaintEvent, !Tile.isNull());
}

void TTiledDialog::RenewBackground() {
  if (Tile.isNull() || size().isEmpty()) {
    BackgroundBitmap = QPixmap();
    return;
  }
  BackgroundBitmap = QPixmap(size());
  QPainter painter(&BackgroundBitmap);
  for (int y = 0; y < height(); y += Tile.height())
    for (int x = 0; x < width(); x += Tile.width()) painter.drawPixmap(x, y, Tile);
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
