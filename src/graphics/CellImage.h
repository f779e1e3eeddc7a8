#pragma once

#include <QImage>

// What the four cell images share: the look, the size in logical pixels, the device pixel
// ratio to render at, and the bitmap each Render() redraws completely. The images take plain
// values and know nothing of songs.
class TCellImage {
 public:
  bool Fancy = true;  // row-by-row gradients with outlined text; false: flat fills
  int Width;
  int Height;
  // The screen's ratio: the bitmap gets Width x Height logical pixels at this ratio, so the
  // window draws it at its logical size and texts stay sharp.
  qreal DevicePixelRatio = 1.0;
  QImage Bitmap;

 protected:
  TCellImage(int width, int height) : Width(width), Height(height) {}
};
