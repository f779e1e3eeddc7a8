/*
 * Renders a track heading into Bitmap: a fresh bitmap of Width by Height at the device pixel
 * ratio, the instrument's name (or "- Empty -" when HasInstrument is false) shortened to the cell
 * width and centred, then one of four looks chosen by HasInstrument and Fancy.
 */
#include "graphics/DrumInstrumentImage.h"

#include <QPainter>

#include "graphics/CellPainting.h"
#include "graphics/CellPalette.h"

void TDrumInstrumentImage::Render() {
  Bitmap = NewCellBitmap(Width, Height, DevicePixelRatio);
  // When no bitmap could be made, Bitmap stays null and nothing is drawn.
  if (Bitmap.isNull()) return;
  QPainter painter(&Bitmap);
  const QFont font = CellFont("Arial", 8);
  const QString text = ShortenText(HasInstrument ? Text : QStringLiteral("- Empty -"), font, Width);
  // Centred by halving both widths: a 40-pixel name in the 96-pixel cell starts at 48 - 20 = 28.
  const int x = Width / 2 - CellTextWidth(text, font) / 2;
  const int y = Height / 2 - CellTextHeight(font) / 2;
  using namespace CellPalette;
  if (HasInstrument && Fancy) {
    FillEdgeToCentre(painter, 0, Width, Height, Black, White);
    // The second fill is inset 3 pixels from each side, so the first fill's outer columns still
    // show around the instrument's colour.
    FillEdgeToCentre(painter, 3, Width - 3, Height, Black, Color);
    DrawOutlinedText(painter, x, y, text, font, Black, White);
  } else if (HasInstrument) {
    FillCellRect(painter, 0, 0, Width, Height, Color);
    DrawShadowedText(painter, x, y, text, font, Gray);
  } else if (Fancy) {
    FillEdgeToCentre(painter, 0, Width, Height, White, Gray);
    DrawOutlinedText(painter, x, y, text, font, Black, White);
  } else {
    FillCellRect(painter, 0, 0, Width, Height, White);
    DrawShadowedText(painter, x, y, text, font, Gray);
  }
}
