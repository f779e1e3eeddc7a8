#pragma once

#include <QColor>
#include <array>

#include "graphics/CellImage.h"

class QPainter;

// A hit cell: a single hit with its velocity bar, the head of a tuplet with its length and
// hit count, or a continuation slot of a tuplet. The hit fields mean what they mean on a hit.
class TDrumhitImage : public TCellImage {
 public:
  std::array<int, 9> Velocities{};
  bool HasHit = false;
  int TupletStart = 0;    // -1 on a single hit or a tuplet head
  QColor Color{0, 0, 0};  // the track instrument's colour
  int PatternLength = 1;
  int NumHits = 1;
  int MaxVelocity = 127;

  TDrumhitImage() : TCellImage(32, 32) {}
  void Render();

  // Rows of the velocity bar for the single hit's velocity: H / MaxVelocity x velocity rounded,
  // held to 0..H; 0 when MaxVelocity is not positive.
  int BarHeight() const;

 private:
  void RenderFancy(QPainter& painter) const;
  void RenderPlain(QPainter& painter) const;
  void DrawTupletNumbers(QPainter& painter, const QColor& color) const;
  int TupletMarkX(int textWidth) const { return Width / 2 + 2 - textWidth / 2; }
};
