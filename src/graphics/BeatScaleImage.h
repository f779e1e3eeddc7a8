#pragma once

#include "graphics/CellImage.h"

// A cell of the beat scale: the beat's number on the first step of a beat, shading elsewhere.
class TBeatScaleImage : public TCellImage {
 public:
  int Step = 0;  // 0-based
  int StepsPerBeat = 4;

  TBeatScaleImage() : TCellImage(32, 32) {}
  void Render();
};
