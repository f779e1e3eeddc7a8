#include "graphics/CellPainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>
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

void DrawCellText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                  const QColor& color) {
  if (text.isEmpty()) return;
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
}

void DrawCellTextOpaque(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                        const QColor& color, const QColor& background) {
  if (text.isEmpty()) return;
  FillCellRect(painter, x, y, x + CellTextWidth(text, font), y + CellTextHeight(font), background);
  DrawCellText(painter, x, y, text, font, color);
}

void DrawOutlinedText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                      const QColor& outline, const QColor& face) {
  DrawCellText(painter, x - 1, y, text, font, outline);
  DrawCellText(painter, x + 1, y, text, font, outline);
  DrawCellText(painter, x, y - 1, text, font, outline);
  DrawCellText(painter, x, y + 1, text, font, outline);
  DrawCellText(painter, x, y, text, font, face);
}

void DrawShadowedText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                      const QColor& face) {
  DrawCellText(painter, x + 1, y + 1, text, font, Qt::black);
  DrawCellText(painter, x, y, text, font, face);
}

QString ShortenText(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  // 64 bits, so that the smallest width does not wrap round to a huge limit.
  const qint64 limit = static_cast<qint64>(width) - 8;
  const auto tooWide = [&](const QString& s) { return metrics.horizontalAdvance(s) >= limit; };
  if (text.size() <= 1 || !tooWide(text)) return text;

  // Dropping the second-to-last character k times leaves the first n-1-k characters followed
  // by the last one; `keep` counts those first characters.
  const QChar last = text.back();
  qsizetype keep = text.size() - 1;
  if (keep > 32) {
    // A long text: skip the candidates that are surely too wide. Every prefix at least as long
    // as the shortest one reaching limit + one widest glyph is too wide with the last character
    // after it as well, so the one-by-one walk can start there.
    const qint64 reach = limit + metrics.maxWidth();
    qsizetype lo = 1, hi = keep;
    if (metrics.horizontalAdvance(text.left(hi)) >= reach) {
      while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) >= reach)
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
