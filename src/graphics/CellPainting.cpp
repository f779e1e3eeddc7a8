#include "graphics/CellPainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "graphics/Fonts.h"

std::vector<QColor> BuildGradient(const QColor& from, const QColor& to, int n) {
  std::vector<QColor> colors;
  if (n <= 0) return colors;
  colors.reserve(static_cast<std::size_t>(n));
  const int r0 = from.red(), g0 = from.green(), b0 = from.blue();
  const double dr = to.red() - r0, dg = to.green() - g0, db = to.blue() - b0;
  // Rounded to nearest with ties to even, the way the original shading tables were computed.
  const auto step = [n](double d, int i) {
    return static_cast<int>(std::nearbyint(d / n * static_cast<double>(i)));
  };
  for (int i = 0; i < n; ++i)
    colors.emplace_back(r0 + step(dr, i), g0 + step(dg, i), b0 + step(db, i));
  return colors;
}

void FillCellRect(QPainter& painter, int l, int t, int r, int b, const QColor& color) {
  if (r <= l || b <= t) return;
  // The gradients fill one row at a time, a hundred fills and more per cell: on the cell
  // bitmaps (32-bit images, scaled by the pixel ratio only) the pixels are written directly,
  // which is several times faster than a painter fill. Edges are rounded to device pixels, so
  // neighbouring rows tile without gaps at fractional ratios too.
  QPaintDevice* device = painter.device();
  const QTransform transform = painter.deviceTransform();
  if (device && device->devType() == QInternal::Image && transform.type() <= QTransform::TxScale) {
    auto* image = static_cast<QImage*>(device);
    if (image->format() == QImage::Format_RGB32 ||
        image->format() == QImage::Format_ARGB32_Premultiplied) {
      const QRectF mapped = transform.mapRect(QRectF(l, t, r - l, b - t));
      const int x0 = std::max(0, qRound(mapped.left()));
      const int x1 = std::min(image->width(), qRound(mapped.right()));
      const int y0 = std::max(0, qRound(mapped.top()));
      const int y1 = std::min(image->height(), qRound(mapped.bottom()));
      const QRgb pixel = color.rgb();  // opaque
      for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        std::fill(line + x0, line + std::max(x0, x1), pixel);
      }
      return;
    }
  }
  painter.fillRect(QRect(l, t, r - l, b - t), color);
}

void FrameCellRect(QPainter& painter, int l, int t, int r, int b, const QColor& color) {
  if (r <= l || b <= t) return;
  FillCellRect(painter, l, t, r, t + 1, color);
  FillCellRect(painter, l, b - 1, r, b, color);
  FillCellRect(painter, l, t, l + 1, b, color);
  FillCellRect(painter, r - 1, t, r, b, color);
}

void FillEdgeToCentre(QPainter& painter, int left, int right, int height, const QColor& from,
                      const QColor& to) {
  const int n = height / 2;
  const std::vector<QColor> colors = BuildGradient(from, to, n);
  for (int i = 0; i < n; ++i) {
    FillCellRect(painter, left, height - 1 - i, right, height - i, colors[i]);
    FillCellRect(painter, left, i, right, i + 1, colors[i]);
  }
}

int CellTextWidth(const QString& text, const QFont& font) {
  return QFontMetrics(font).horizontalAdvance(text);
}

int CellTextHeight(const QFont& font) {
  return QFontMetrics(font).height();
}

namespace {

void DrawTextAt(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font,
                const QColor& color) {
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(topLeft + QPointF(0, QFontMetrics(font).ascent()), text);
}

}  // namespace

void DrawCellText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                  const QColor& color) {
  if (text.isEmpty()) return;
  DrawTextAt(painter, QPointF(x, y), text, font, color);
}

void DrawCellTextOpaque(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                        const QColor& color, const QColor& background) {
  if (text.isEmpty()) return;
  // An aliased glyph may reach a pixel past its advance (the foot of a "2"): the box covers
  // the ink as well, so no glyph pixel stands outside it.
  const QFontMetrics metrics(font);
  const QRect ink = metrics.boundingRect(text);
  const int right = std::max(metrics.horizontalAdvance(text), ink.right() + 1);
  FillCellRect(painter, x + std::min(0, ink.left()), y, x + right, y + CellTextHeight(font),
               background);
  DrawCellText(painter, x, y, text, font, color);
}

void DrawOutlinedText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                      const QColor& outline, const QColor& face) {
  if (text.isEmpty()) return;
  // The outline is one pixel of the picture wide, whatever the device pixel ratio: on a
  // bitmap of ratio 2 copies one device pixel apart fill it, where copies one logical pixel
  // away would leave a thin ring with the face's width of gap inside.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const int steps = std::max(1, qRound(ratio));
  for (int k = 1; k <= steps; ++k) {
    const qreal d = static_cast<qreal>(k) / steps;
    for (const QPointF offset : {QPointF(-d, 0), QPointF(d, 0), QPointF(0, -d), QPointF(0, d)})
      DrawTextAt(painter, QPointF(x, y) + offset, text, font, outline);
  }
  DrawTextAt(painter, QPointF(x, y), text, font, face);
}

void DrawShadowedText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                      const QColor& face) {
  DrawCellText(painter, x + 1, y + 1, text, font, Qt::black);
  DrawCellText(painter, x, y, text, font, face);
}

QString ShortenText(const QString& text, const QFont& font, int width) {
  if (text.size() <= 1) return text;
  const QFontMetrics metrics(font);
  // 64 bits, so that the smallest width does not wrap round to a huge limit.
  const qint64 limit = static_cast<qint64>(width) - 8;
  const auto tooWide = [&](const QString& s) { return metrics.horizontalAdvance(s) >= limit; };

  // Dropping the second-to-last character k times leaves the first n-1-k characters followed
  // by the last one; `keep` counts those first characters.
  const qsizetype whole = text.size() - 1;
  const QChar last = text.back();
  qsizetype keep = whole;
  if (keep > 32) {
    // A long text: skip the candidates that are surely too wide. Every prefix at least as long
    // as the shortest one reaching limit + one widest glyph is too wide with the last character
    // after it as well, so the one-by-one walk can start there. That prefix is found by
    // doubling and then halving, measuring only strings about as long as what can fit.
    const qint64 reach = limit + metrics.maxWidth();
    const auto reaches = [&](qsizetype n) {
      return metrics.horizontalAdvance(QStringView(text).left(n).toString()) >= reach;
    };
    qsizetype lo = 1, hi = 32;
    while (hi < keep && !reaches(hi)) {
      lo = hi + 1;
      hi = std::min(keep, hi * 2);
    }
    if (reaches(hi)) {
      while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (reaches(mid))
          hi = mid;
        else
          lo = mid + 1;
      }
      keep = hi;
    }
  }
  QString s = text.left(keep) + last;
  while (keep > 0 && tooWide(s)) {
    --keep;
    s = text.left(keep) + last;
  }
  if (keep == whole) return text;  // fits as it is
  if (s.size() >= 3) {
    s.chop(3);
    s += QStringLiteral("...");
  }
  return s;
}

QFont CellFont(const QString& family, int points) {
  QFont font = MakeFont(family, PointsToPixels(points));
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

QImage NewCellBitmap(int width, int height, qreal devicePixelRatio) {
  if (width <= 0 || height <= 0) return QImage();
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  QImage image(qCeil(width * ratio), qCeil(height * ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  return image;
}
