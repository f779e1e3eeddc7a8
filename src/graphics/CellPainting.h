#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;

// Drawing steps shared by the four cell images. Coordinates are logical pixels; on a bitmap
// with a device pixel ratio above 1 each logical row covers several device rows, so a gradient
// never has more entries than the image has logical rows.

// n colours from `from` towards `to`: entry i (0-based) is from + round(d / n * i) per channel,
// so the first is `from` and the last stops one step short of `to`. Empty when n <= 0.
std::vector<QColor> BuildGradient(const QColor& from, const QColor& to, int n);

// The edge-to-centre shading of an image `height` rows high over the columns left..right-1:
// a gradient of height / 2 entries, entry i on the rows height-1-i and i, so the top and bottom
// rows get `from` and the rows meet in the middle. An odd height leaves its middle row alone.
void FillEdgeToCentre(QPainter& painter, int left, int right, int height, const QColor& from,
                      const QColor& to);

// Fills l <= x < r, t <= y < b; nothing when empty.
void FillCellRect(QPainter& painter, int l, int t, int r, int b, const QColor& color);

// The one-pixel border of (l, t, r, b); nothing when empty.
void FrameCellRect(QPainter& painter, int l, int t, int r, int b, const QColor& color);

// Text with its top-left corner at (x, y): measured and placed with the font's own metrics
// (its advance width and its ascent + descent height).
void DrawCellText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                  const QColor& color);
// The same on an opaque background box as large as the text.
void DrawCellTextOpaque(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                        const QColor& color, const QColor& background);
// Four copies in the outline colour one pixel left, right, up and down, then the face.
void DrawOutlinedText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                      const QColor& outline, const QColor& face);
// A black copy one pixel down and right, then the face.
void DrawShadowedText(QPainter& painter, int x, int y, const QString& text, const QFont& font,
                      const QColor& face);

// Width and height of a text as the images measure it.
int CellTextWidth(const QString& text, const QFont& font);
int CellTextHeight(const QFont& font);

// The text fitted into an image `width` wide: while it is at least width - 8 wide its
// second-to-last character is dropped (never the last one, never below one character); a text
// that lost characters and still has three or more ends in "..." instead of its last three.
// Terminates for every input, and quickly for long texts.
QString ShortenText(const QString& text, const QFont& font, int width);

// A font for cell texts: a face and size from Fonts.h, drawn without antialiasing, since the
// outlines are made of offset copies that read crisp only on aliased glyphs.
QFont CellFont(const QString& family, int points);

// A bitmap of width x height logical pixels at the given device pixel ratio, filled black.
// Null when either size is not positive.
QImage NewCellBitmap(int width, int height, qreal devicePixelRatio);
