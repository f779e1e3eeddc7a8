#pragma once

#include <QString>

#include "graphics/CellImage.h"

// The pattern's name in the grid's top-left cell.
class TPatternNameImage : public TCellImage {
 public:
  QString Text;

  TPatternNameImage() : TCellImage(96, 32) {}
  void Render();
};
