#pragma once

#include <QColor>
#include <QString>

#include "graphics/CellImage.h"

// A track's heading: a bar in the instrument's colour with its name, or "- Empty -".
class TDrumInstrumentImage : public TCellImage {
 public:
  bool HasInstrument = false;
  QColor Color{255, 255, 255};  // convert a stored value with ColorFromColorRef
  QString Text;                 // the instrument's name

  TDrumInstrumentImage() : TCellImage(96, 32) {}
  void Render();
};
