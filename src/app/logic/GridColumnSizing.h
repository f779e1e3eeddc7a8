#pragma once

#include <QString>
#include <functional>
#include <vector>

// Column widths for a string grid after its rows were refilled: each column becomes as wide as
// its widest cell text (title row included) plus `gridLineWidth` plus 5, when that text is
// wider than `minimum`; otherwise the column keeps its width.
//
// `widths` are the current widths, one per column; `text(row, column)` gives a cell's text for
// rows 0..rowCount-1; `textWidth` measures a text in the grid's font (the window passes
// QFontMetrics::horizontalAdvance).
std::vector<int> AutoSizeGridColumns(const std::vector<int>& widths, int rowCount,
                                     const std::function<QString(int row, int column)>& text,
                                     const std::function<int(const QString&)>& textWidth,
                                     int gridLineWidth, int minimum = 16);
