/*
 * Builds a small song for the grid tests and checks painted grid pictures pixel by pixel. MakeSong
 * gives one pattern whose tracks alternate between a red and a blue instrument. PaintGrid draws
 * the grid's viewport into an image at a chosen device pixel ratio. Crop maps a logical rectangle
 * onto that image's device pixels. SamePixels, AllPixels and MarginIs compare colours while
 * ignoring alpha, and each returns a gtest assertion result that names the first pixel that
 * differs.
 */
#include "GridFixture.h"

#include <QPainter>

namespace grid_test {

std::unique_ptr<TSong> MakeSong(int tracks, int beats, int stepsPerBeat) {
  auto song = std::make_unique<TSong>();
  // Both instruments exist before any track is added, so the loop below can point each track at
  // one; with i % 2, tracks 0, 1 and 2 play Kick, Snare and Kick.
  song->AddInstrument();
  song->AddInstrument();
  song->Instruments[0]->Name = "Kick";
  song->Instruments[0]->Color = RedRef;
  song->Instruments[1]->Name = "Snare";
  song->Instruments[1]->Color = BlueRef;
  song->AddPattern();
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.Name = "Verse";
  pattern.SetBeats(beats);
  pattern.SetStepsPerBeat(stepsPerBeat);
  for (int i = 0; i < tracks; ++i) {
    pattern.AddTrack(i);
    pattern.Tracks[i]->Instrument = song->Instruments[i % 2];
  }
  return song;
}

QImage PaintGrid(TPatternGrid& grid, qreal ratio) {
  const QSize size = grid.viewport()->size();
  // The size is rounded up so a fractional device size keeps its last row and column: a 333-pixel
  // width at ratio 1.5 gives 499.5, which becomes 500.
  QImage image(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_RGB32);
  // With the ratio set on the image, the painter works in logical coordinates, so PaintCells gets
  // the same viewport region it would get on screen.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::magenta);  // anything left unpainted shows
  QPainter painter(&image);
  grid.PaintCells(painter, QRegion(QRect(QPoint(0, 0), size)));
  return image;
}

QImage Crop(const QImage& image, const QRect& rect, qreal ratio) {
  // Each part is scaled and rounded on its own: at ratio 2, the logical rectangle (3, 3, 28, 28)
  // becomes device pixels (6, 6, 56, 56).
  const QRect device(qRound(rect.x() * ratio), qRound(rect.y() * ratio),
                     qRound(rect.width() * ratio), qRound(rect.height() * ratio));
  return image.copy(device);
}

::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
  // Sizes are checked first so the pixel loop never reads outside `expected`.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure()
           << "size " << actual.width() << "x" << actual.height() << ", expected "
           << expected.width() << "x" << expected.height();
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if ((actual.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << std::hex << actual.pixel(x, y)
               << ", expected " << expected.pixel(x, y);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AllPixels(const QImage& image, const QRect& rect, qreal ratio,
                                     const QColor& color) {
  const QImage part = Crop(image, rect, ratio);
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      if ((part.pixel(x, y) & 0xFFFFFF) != (color.rgb() & 0xFFFFFF))
        return ::testing::AssertionFailure()
               << "device pixel " << x << "," << y << " of the rectangle is " << std::hex
               << part.pixel(x, y) << ", expected " << color.rgb();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MarginIs(const QImage& image, const QRect& cell, qreal ratio,
                                    const QColor& color) {
  // The strips are the top two rows, bottom two rows, left two columns and right two columns.
  // QRect::bottom() is top + height - 1, so a cell at y 33 with height 32 has bottom 64, and its
  // bottom strip covers rows 63 and 64.
  const QRect strips[] = {
      QRect(cell.left(), cell.top(), cell.width(), 2),
      QRect(cell.left(), cell.bottom() - 1, cell.width(), 2),
      QRect(cell.left(), cell.top(), 2, cell.height()),
      QRect(cell.right() - 1, cell.top(), 2, cell.height()),
  };
  for (const QRect& strip : strips) {
    ::testing::AssertionResult result = AllPixels(image, strip, ratio, color);
    // Stops at the first strip that fails and passes on AllPixels' message about the pixel.
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace grid_test
