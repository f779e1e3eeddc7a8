/*
 * Widens each grid column to fit its widest cell text when that text exceeds a minimum, measuring
 * every row through the given callbacks.
 */
#include "app/logic/GridColumnSizing.h"

#include <algorithm>

std::vector<int> AutoSizeGridColumns(const std::vector<int>& widths, int rowCount,
                                     const std::function<QString(int row, int column)>& text,
                                     const std::function<int(const QString&)>& textWidth,
                                     int gridLineWidth, int minimum) {
  std::vector<int> result = widths;
  for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
    int widest = 0;
    for (int row = 0; row < rowCount; ++row) {
      widest = std::max(widest, textWidth(text(row, column)));
    }
    // Example: widest 40 with gridLineWidth 1 gives 46. A widest text of 16 with minimum 16 keeps
    // the old width.
    if (widest > minimum) result[column] = widest + gridLineWidth + 5;
  }
  return result;
}
