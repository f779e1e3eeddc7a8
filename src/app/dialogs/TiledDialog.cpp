#include "app/dialogs/TiledDialog.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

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

void TTiledDialog::CentreOnMainWindow() {
  const QWidget* owner = parentWidget();
  if (owner == nullptr) return;
  const QWidget* main = owner->window();
  // The size the layout gives: before the first showing the dialog still has its default one.
  if (layout() != nullptr) {
    layout()->activate();
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
  }
  // Frames and all: a window's position is that of its frame, and the title bars of the two
  // differ in height from the client areas that geometry() gives.
  const QSize frame = frameGeometry().size();
  const QPoint centre = main->frameGeometry().center();
  move(centre.x() - (frame.width() - 1) / 2, centre.y() - (frame.height() - 1) / 2);
}

void TTiledDialog::showEvent(QShowEvent* event) {
  if (Centred && !event->spontaneous()) {
    CentreOnMainWindow();
    // A window manager gives the frame its size only once the window is up; centre again with
    // it then.
    const QSize before = frameGeometry().size();
    QTimer::singleShot(0, this, [this, before] {
      if (isVisible() && frameGeometry().size() != before) CentreOnMainWindow();
    });
  }
  QDialog::showEvent(event);
}
