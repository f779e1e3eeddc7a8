/*
 * Draws the pattern's name, shortened to the cell width and centred, in orange on black; the fancy
 * look adds a two-pixel gray border and outlines the text in black.
 */
#include "graphics/PatternNameImage.h"

#include <QPainter>

#include "graphics/CellPainting.h"
#include "graphics/CellPalette.h"

void TPatternNameImage::Render() {
  Bitmap = NewCellBitmap(Width, Height, DevicePixelRatio);
  if (Bitmap.isNull()) return;
  QPainter painter(&Bitmap);
  const QFont font = CellFont("Arial", 8);
  const QString text = ShortenText(Text, font, Width);
  const int x = Width / 2 - CellTextWidth(text, font) / 2;
  const int y = Height / 2 - CellTextHeight(font) / 2;
  if (Fancy) {
    FillCellRect(painter, 0, 0, Width, Height, CellPalette::Gray);
    FillCellRect(painter, 2, 2, Width - 2, Height - 2, CellPalette::Black);
    DrawOutlinedText(painter, x, y, text, font, CellPalette::Orange, CellPalette::Black);
  } else {
    FillCellRect(painter, 0, 0, Width, Height, CellPalette::Black);
    DrawCellText(painter, x, y, text, font, CellPalette::Orange);
  }
}
