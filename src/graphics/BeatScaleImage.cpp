/*
 * Renders one beat-scale cell. On a step that starts a beat, it draws the beat's 1-based number,
 * centred. Otherwise it draws plain shading. For example, Step 8 with 4 steps per beat shows "3".
 * Fancy cells use gradients and outlined text, and plain ones use flat fills.
 */
#include "graphics/BeatScaleImage.h"

#include <QPainter>

#include "graphics/CellPainting.h"
#include "graphics/CellPalette.h"

void TBeatScaleImage::Render() {
  Bitmap = NewCellBitmap(Width, Height, DevicePixelRatio);
  if (Bitmap.isNull()) return;
  QPainter painter(&Bitmap);
  using namespace CellPalette;
  // A non-positive beat length would divide by zero; such a scale shows no beat starts.
  const bool beatStart = StepsPerBeat > 0 && Step % StepsPerBeat == 0;
  if (!beatStart) {
    if (Fancy)
      FillEdgeToCentre(painter, 0, Width, Height, White, Gray);
    else
      FillCellRect(painter, 0, 0, Width, Height, Silver);
    return;
  }
  const QFont font = CellFont("Arial", 10);
  const QString text = QString::number(Step / StepsPerBeat + 1);
  const int x = Width / 2 - CellTextWidth(text, font) / 2;
  const int y = Height / 2 - CellTextHeight(font) / 2;
  if (Fancy) {
    FillEdgeToCentre(painter, 0, Width, Height, Black, White);
    // Inset by 3 columns on each side, this second gradient leaves a black-to-white border around
    // a black-to-silver centre.
    FillEdgeToCentre(painter, 3, Width - 3, Height, Black, Silver);
    DrawOutlinedText(painter, x, y, text, font, Black, White);
  } else {
    FillCellRect(painter, 0, 0, Width, Height, Gray);
    DrawShadowedText(painter, x, y, text, font, White);
  }
}
