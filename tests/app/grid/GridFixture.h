#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <memory>

#include "app/grid/PatternGrid.h"
#include "model/Song.h"

namespace grid_test {

// Stored instrument colours (0x00BBGGRR) and what they are drawn as.
constexpr std::uint32_t RedRef = 0x000000FF;
constexpr std::uint32_t BlueRef = 0x00FF0000;

// A song with two instruments ("Kick" red, "Snare" blue) and one pattern of `beats` x
// `stepsPerBeat` with `tracks` tracks; track i plays instrument i % 2.
std::unique_ptr<TSong> MakeSong(int tracks, int beats = 4, int stepsPerBeat = 4);

// What the grid's viewport shows, painted afresh at `ratio` through the grid's own painting.
QImage PaintGrid(TPatternGrid& grid, qreal ratio);
// The part of `image` (device pixels at `ratio`) under the logical rectangle `rect`.
QImage Crop(const QImage& image, const QRect& rect, qreal ratio);
// Same size and same colour in every pixel (alpha ignored).
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected);
// Every pixel of the logical rectangle has `color`.
::testing::AssertionResult AllPixels(const QImage& image, const QRect& rect, qreal ratio,
                                     const QColor& color);
// Every pixel of the 2-pixel frame inside the cell rectangle has `color`.
::testing::AssertionResult MarginIs(const QImage& image, const QRect& cell, qreal ratio,
                                    const QColor& color);

}  // namespace grid_test
