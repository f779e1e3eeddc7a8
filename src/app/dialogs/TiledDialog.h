#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

class QPaintEvent;
class QResizeEvent;

// A dialog of the program: it takes the main window's font and paints, behind its controls,
// one bitmap of its own size tiled with the background tile of the window's lower part.
class TTiledDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTiledDialog(QWidget* parent = nullptr);

  // The bitmap painted behind the controls, as large as the dialog.
  const QPixmap& Background() const { return BackgroundBitmap; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RenewBackground();

  QImage Tile;
  QPixmap BackgroundBitmap;
};
