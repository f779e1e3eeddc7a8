#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

class QPaintEvent;
class QResizeEvent;
class QShowEvent;

// A dialog of the program: it takes the main window's font and paints, behind its controls,
// one bitmap of its own size tiled with the background tile of the window's lower part.
class TTiledDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTiledDialog(QWidget* parent = nullptr);

  // The bitmap painted behind the controls, as large as the dialog.
  const QPixmap& Background() const { return BackgroundBitmap; }

  // From now on every showing places the dialog, as its layout sizes it, frame and all,
  // centred on its parent's window (which may have moved or been resized since the last time).
  void CentreOnMainWindowWhenShown() { Centred = true; }
  // Centres the dialog on its parent's window now.
  void CentreOnMainWindow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void RenewBackground();

  bool Centred = false;
  QImage Tile;
  QPixmap BackgroundBitmap;
};
