#pragma once

#include <QString>

#include "app/grid/GridCell.h"

class TDrumPattern;

// What the status bar says about the grid cell under the pointer: "Single hit: 96",
// "Tuplet: 96,80,112" (the head's velocities, from any slot of the tuplet) or "- Empty -" over
// a hit cell of a track (an empty slot, or a track without instrument); nothing anywhere else,
// on the placeholder row or without a pattern.
QString GridStatusText(const TDrumPattern* pattern, TGridCell cell);
