#pragma once

#include "app/grid/GridCell.h"

// A rectangle of grid cells, both corners included. Empty when Right < Left or Bottom < Top.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = -1;
  int Bottom = -1;

  bool IsEmpty() const { return Right < Left || Bottom < Top; }
  bool Contains(TGridCell cell) const {
    return cell.Column >= Left && cell.Column <= Right && cell.Row >= Top && cell.Row <= Bottom;
  }
  bool operator==(const TGridRect& other) const = default;
};
