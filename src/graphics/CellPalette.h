#pragma once

#include <QColor>

// The fixed colours of the cell images and the grid around them.
namespace CellPalette {
inline const QColor Black{0, 0, 0};
inline const QColor White{255, 255, 255};
inline const QColor Gray{128, 128, 128};
inline const QColor Silver{192, 192, 192};
inline const QColor Orange{222, 89, 4};
inline const QColor Lime{0, 255, 0};
inline const QColor DarkGreen{0, 64, 0};
inline const QColor DarkRed{128, 0, 0};
}  // namespace CellPalette
