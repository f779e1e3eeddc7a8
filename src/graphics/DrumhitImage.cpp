/*
 * Renders a hit cell into Bitmap: Render makes the bitmap, paints a cell with no hit plain gray,
 * and otherwise hands the painter to RenderFancy or RenderPlain. Both classify the cell with
 * KindOf and size the velocity bar with BarHeight, which reads only Velocities[0] against
 * MaxVelocity.
 */
#include "graphics/DrumhitImage.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graphics/CellPainting.h"
#include "graphics/CellPalette.h"

namespace {

enum class CellKind { Empty, TupletHead, Continuation, Single };

}  // namespace

int TDrumhitImage::BarHeight() const {
  if (MaxVelocity <= 0) return 0;
  // For Height 32, MaxVelocity 127 and velocity 100: 32 / 127 x 100 = 25.2, rounded to 25 rows.
  const double rows = static_cast<double>(Height) / MaxVelocity * Velocities[0];
  const double rounded = std::nearbyint(rows);
  // A velocity above MaxVelocity is held to Height and a negative one to 0; max(Height, 0) keeps
  // the upper bound from falling below the lower one.
  return static_cast<int>(std::clamp(rounded, 0.0, static_cast<double>(std::max(Height, 0))));
}

void TDrumhitImage::Render() {
  Bitmap = NewCellBitmap(Width, Height, DevicePixelRatio);
  if (Bitmap.isNull()) return;
  QPainter painter(&Bitmap);
  if (!HasHit) {
    FillCellRect(painter, 0, 0, Width, Height, CellPalette::Gray);
    return;
  }
  if (Fancy)
    RenderFancy(painter);
  else
    RenderPlain(painter);
}

namespace {

// The order matters: any hit that is not one hit over one step is a tuplet head whatever its
// TupletStart, and only 1x1 hits are told apart by TupletStart, where -1 marks a single hit.
CellKind KindOf(const TDrumhitImage& image) {
  if (!image.HasHit) return CellKind::Empty;
  if (image.NumHits != 1 || image.PatternLength != 1) return CellKind::TupletHead;
  if (image.TupletStart != -1) return CellKind::Continuation;
  return CellKind::Single;
}

}  // namespace

// The pattern length goes above the hit count, both in the top-left corner.
void TDrumhitImage::DrawTupletNumbers(QPainter& painter, const QColor& color) const {
  const QFont small = CellFont("Arial Narrow", 7);
  DrawCellTextOpaque(painter, 3, 2, QString::number(PatternLength), small, color,
                     CellPalette::Black);
  DrawCellTextOpaque(painter, 3, 13, QString::number(NumHits), small, color, CellPalette::Black);
}

void TDrumhitImage::RenderFancy(QPainter& painter) const {
  using namespace CellPalette;
  const int W = Width, H = Height, third = W / 3;
  FillEdgeToCentre(painter, 0, W, H, Black, White);
  const CellKind kind = KindOf(*this);
  // Render has already handled cells with no hit, so this covers tuplet heads and continuations: a
  // full cell in the instrument's colour, with numbers and the "T" mark only on a head.
  if (kind != CellKind::Single) {
    FillEdgeToCentre(painter, 1, W - 1, H, Black, Color);
    if (kind == CellKind::TupletHead) {
      DrawTupletNumbers(painter, White);
      const QFont font = CellFont("Arial", 10);
      const QString mark = QStringLiteral("T");
      DrawOutlinedText(painter, TupletMarkX(CellTextWidth(mark, font)),
                       H / 2 - CellTextHeight(font) / 2, mark, font, Black, White);
    }
    return;
  }
  // Side strips: the rows from the bottom up and from row 1 down, so row 0 keeps the light
  // edge of the first shading.
  const std::vector<QColor> sides = BuildGradient(Black, Color, H / 2);
  // For H = 32, sides has 16 colours; rows 31 down to 16 and 1 up to 16 take them, so row 16 is
  // painted twice and row 0 is never painted.
  for (int i = 1; i <= H / 2; ++i) {
    const QColor& c = sides[i - 1];
    FillCellRect(painter, 1, H - i, third, H - i + 1, c);
    FillCellRect(painter, 1, i, third, i + 1, c);
    FillCellRect(painter, W - third, H - i, W - 1, H - i + 1, c);
    FillCellRect(painter, W - third, i, W - 1, i + 1, c);
  }
  // The middle strip, black at the foot and dark red at the top; the columns either side of
  // it keep the first shading and show as thin light lines.
  const int midL = third + 1, midR = W - 1 - third;
  const std::vector<QColor> middle = BuildGradient(Black, DarkRed, H);
  for (int i = 1; i <= H; ++i) FillCellRect(painter, midL, H - i, midR, H - i + 1, middle[i - 1]);
  const int bar = BarHeight();
  // A bar of 0 rows makes an empty gradient and the loop below draws nothing.
  const std::vector<QColor> barColors = BuildGradient(DarkGreen, Lime, bar);
  for (int i = 1; i <= bar; ++i)
    FillCellRect(painter, midL, H - i, midR, H - i + 1, barColors[i - 1]);
}

void TDrumhitImage::RenderPlain(QPainter& painter) const {
  using namespace CellPalette;
  const int W = Width, H = Height, third = W / 3;
  switch (KindOf(*this)) {
    case CellKind::Continuation:
      FillCellRect(painter, 0, 0, W, H, Color);
      FrameCellRect(painter, 0, 0, W, H, Black);
      return;
    case CellKind::TupletHead: {
      FillCellRect(painter, 0, 0, W, H, Color);
      FrameCellRect(painter, 0, 0, W, H, Black);
      DrawTupletNumbers(painter, Gray);
      const QFont font = CellFont("Arial", 10);
      const QString mark = QStringLiteral("T");
      DrawShadowedText(painter, TupletMarkX(CellTextWidth(mark, font)),
                       H / 2 - CellTextHeight(font) / 2, mark, font, Gray);
      return;
    }
    case CellKind::Single: {
      FrameCellRect(painter, 0, 0, W, H, Black);
      FillCellRect(painter, 1, 1, W - 1, H - 1, Color);
      // Returning here skips the bar's frame too, which would otherwise still be drawn around a
      // bar of height 0.
      if (MaxVelocity <= 0) return;
      const int bar = BarHeight();
      // The fill sits one pixel inside the frame: with H 32 and a bar of 25, the frame spans 7 to
      // 32 and the lime fill 8 to 31.
      FrameCellRect(painter, third + 1, H - bar, W - 1 - third, H, Black);
      FillCellRect(painter, third + 2, H + 1 - bar, W - 2 - third, H - 1, Lime);
      return;
    }
    // Render returns before this for a cell without a hit.
    case CellKind::Empty:
      return;
  }
}
