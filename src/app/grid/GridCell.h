#pragma once

// A cell of the pattern grid: column 0 names the tracks, row 0 is the beat scale; column c >= 1
// is step c - 1 and row r >= 1 is track r - 1. (-1, -1) is no cell.
struct TGridCell {
  int Column = -1;
  int Row = -1;

  bool IsValid() const { return Column >= 0 && Row >= 0; }
  bool operator==(const TGridCell& other) const = default;
};
