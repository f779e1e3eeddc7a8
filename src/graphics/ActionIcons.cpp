/*
 * Draws the window's action icons in code, as small vector pictures, so they need no image files.
 * Each picture is a function that paints on a 16 x 16 grid. Many icons reuse a base picture and
 * add a corner badge, joined by With. Pictures() builds the map from action name to picture once,
 * and ActionIcon wraps a known name in a PictureIconEngine. That engine repaints the picture into
 * a transparent image of the requested device size, grays the image when the icon is disabled, and
 * tags it with the pixel ratio; ActionIconNames lists the map's keys.
 */
#include "graphics/ActionIcons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace {

// Pictures are drawn on a 16 x 16 design grid, scaled to the size asked for.
using Draw = std::function<void(QPainter&)>;

// The shared palette. Pictures refer to these names so that shades match across icons, and
// outlines or shaded parts are derived from them with darker() and lighter().
const QColor kInk(40, 44, 52);
const QColor kPaper(252, 252, 248);
const QColor kAccentBlue(52, 101, 164);
const QColor kAccentGreen(56, 142, 60);
const QColor kAccentRed(204, 40, 40);
const QColor kAccentYellow(237, 190, 60);
const QColor kWood(170, 110, 60);
const QColor kHitOrange(222, 89, 4);

// Round joins and caps keep corners and line ends soft when the grid is scaled up. The width is in
// grid units, so 1.0 becomes 3 device pixels on a 48-pixel icon.
QPen InkPen(qreal width = 1.0, const QColor& colour = kInk) {
  QPen pen(colour, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// --- base pictures --------------------------------------------------------------------------

void Page(QPainter& p, qreal x = 3, qreal y = 1) {
  // Coordinates sit on half units so that a 1-unit pen centred on them covers whole cells of the
  // 16-pixel grid. The outline cuts off the top-right corner between (x+7, y+0.5) and (x+10.5,
  // y+4). With the defaults, the sheet spans 3.5..13.5 across and 1.5..14.5 down.
  QPainterPath path;
  path.moveTo(x + 0.5, y + 0.5);
  path.lineTo(x + 7, y + 0.5);
  path.lineTo(x + 10.5, y + 4);
  path.lineTo(x + 10.5, y + 13.5);
  path.lineTo(x + 0.5, y + 13.5);
  path.closeSubpath();
  p.setPen(InkPen());
  p.setBrush(kPaper);
  p.drawPath(path);
  // The fold of the dog-eared corner, drawn over the filled sheet.
  p.drawPolyline(QPolygonF({{x + 7, y + 0.5}, {x + 7, y + 4}, {x + 10.5, y + 4}}));
}

void Folder(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kAccentYellow.darker(115));
  // The darker back is drawn first, so the lighter slanted front, painted next, covers its lower
  // part.
  p.drawRect(QRectF(1.5, 3.5, 13, 10));
  p.setBrush(kAccentYellow);
  p.drawPolygon(QPolygonF({{1.5, 13.5}, {3.5, 6.5}, {15.5, 6.5}, {13.5, 13.5}}));
}

void Floppy(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kAccentBlue);
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3.5, 1.5, 9, 5));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void Wave(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(QColor(30, 34, 40));
  p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
  QPainterPath wave;
  // The loop adds six quadratic humps, each 2 units wide, from x 2 to 14 around the line y = 8.
  // With h = sign * (1.5 + i % 3), they peak at 1.5, -2.5, 3.5, -1.5, 2.5 and -3.5. Since y grows
  // downwards, positive values dip below the line.
  wave.moveTo(2, 8);
  for (int i = 0; i < 6; ++i) {
    const qreal x = 2 + i * 2;
    const qreal h = (i % 2 ? -1 : 1) * (1.5 + (i % 3));
    wave.quadTo(x + 1, 8 + h, x + 2, 8);
  }
  p.setPen(InkPen(1.2, QColor(90, 230, 90)));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
}

// Piano keys: what a MIDI file carries.
void Keys(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kPaper);
  p.drawRect(QRectF(0.5, 2.5, 15, 11));
  // Dividers at x 3.5, 6.5, 9.5 and 12.5 split the lower half into five white keys. The black keys
  // drawn next cover the upper half.
  for (int i = 1; i < 5; ++i) p.drawLine(QPointF(0.5 + i * 3, 8), QPointF(0.5 + i * 3, 13.5));
  p.setBrush(kInk);
  for (qreal x : {2.5, 5.5, 11.5}) p.drawRect(QRectF(x, 2.5, 1.8, 5.5));
}

void Door(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kWood);
  p.drawRect(QRectF(2.5, 1.5, 8, 13));
  p.setBrush(kInk);
  p.drawEllipse(QPointF(8.5, 8.5), 0.8, 0.8);
  // The red arrow starts at the door handle and points out past the door's right edge, at x 10.5.
  p.setPen(InkPen(1.6, kAccentRed));
  p.drawLine(QPointF(8, 8), QPointF(15, 8));
  p.drawPolyline(QPolygonF({{12.5, 5.5}, {15, 8}, {12.5, 10.5}}));
}

void Pencil(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kAccentYellow);
  p.drawPolygon(QPolygonF({{11, 1.5}, {14.5, 5}, {5.5, 14}, {2, 14.5}, {2.5, 10.5}}));
  p.drawLine(QPointF(9.5, 3), QPointF(13, 6.5));
  p.setBrush(kInk);
  // The dark tip is drawn last, over the lower-left point of the yellow body.
  p.drawPolygon(QPolygonF({{2, 14.5}, {2.3, 12.5}, {4, 14.2}}));
}

// Both diagonals of r, corner to corner, in red. The width is in grid units.
void Cross(QPainter& p, const QRectF& r, qreal width) {
  p.setPen(InkPen(width, kAccentRed));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

void Scissors(QPainter& p) {
  p.setPen(InkPen(1.4));
  p.drawLine(QPointF(4, 1.5), QPointF(11, 10));
  p.drawLine(QPointF(12, 1.5), QPointF(5, 10));
  p.setPen(InkPen(1.2, kAccentRed));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(4, 12.5), 2.2, 2.2);
  p.drawEllipse(QPointF(12, 12.5), 2.2, 2.2);
}

void TwoPages(QPainter& p) {
  // The second sheet is drawn after the first, so it lies on top of it, shifted 4.5 right and 1.5
  // down.
  Page(p, 0.5, 0.5);
  Page(p, 5, 2);
}

void Clipboard(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kWood);
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1, 1);
  p.setBrush(kPaper);
  p.drawRect(QRectF(4.5, 4.5, 7, 9));
  p.setBrush(QColor(160, 160, 160));
  p.drawRect(QRectF(5.5, 1.5, 5, 2.5));
}

// Squares sit 3.5 units apart, starting at x 1.5. With a count of 4, they start at 1.5, 5, 8.5 and
// 12, and the last one ends at 14.5.
void HitSquares(QPainter& p, int count, qreal y = 6) {
  p.setPen(InkPen());
  p.setBrush(kHitOrange);
  for (int i = 0; i < count; ++i) p.drawRect(QRectF(1.5 + i * 3.5, y, 2.5, 4));
}

void DashedFrame(QPainter& p) {
  QPen pen = InkPen();
  pen.setStyle(Qt::DashLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, 15, 15));
}

void TupletBracket(QPainter& p) {
  p.setPen(InkPen(1.2));
  p.drawPolyline(QPolygonF({{2, 6}, {2, 3.5}, {14, 3.5}, {14, 6}}));
  p.setPen(InkPen());
  p.setBrush(kHitOrange);
  // Three note heads sit at x 3.5, 8 and 12.5, under the bracket drawn above them.
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(3.5 + i * 4.5, 10.5), 1.8, 1.8);
}

void Drum(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kAccentRed);
  p.drawRect(QRectF(1.5, 5, 11, 7));
  // The bottom rim is drawn after the body and the top head after both, so the lighter drumhead
  // covers the body's upper edge.
  p.drawEllipse(QRectF(1.5, 9.5, 11, 4));
  p.setBrush(QColor(230, 230, 220));
  p.drawEllipse(QRectF(1.5, 3, 11, 4));
  p.setPen(InkPen(1.0, kWood.darker(130)));
  p.drawLine(QPointF(9, 4), QPointF(14.5, 0.5));
}

void PatternGrid(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kPaper);
  p.drawRect(QRectF(0.5, 1.5, 13, 12));
  p.setPen(InkPen(0.8, QColor(150, 150, 150)));
  for (int i = 1; i < 4; ++i)
    p.drawLine(QPointF(0.5 + i * 3.25, 1.5), QPointF(0.5 + i * 3.25, 13.5));
  for (int i = 1; i < 3; ++i) p.drawLine(QPointF(0.5, 1.5 + i * 4), QPointF(13.5, 1.5 + i * 4));
  p.setPen(Qt::NoPen);
  p.setBrush(kHitOrange);
  p.drawRect(QRectF(1.2, 2.2, 2.4, 3));
  p.drawRect(QRectF(7.7, 6.2, 2.4, 3));
  p.drawRect(QRectF(4.5, 10.2, 2.4, 3));
}

void SongList(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kPaper);
  p.drawRect(QRectF(0.5, 1.5, 13, 12));
  p.setPen(InkPen(1.2, kAccentBlue));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(3, 4.5 + i * 3), QPointF(11, 4.5 + i * 3));
}

void TrackRow(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kAccentBlue.lighter(150));
  p.drawRect(QRectF(0.5, 4.5, 14, 6));
  p.setBrush(kHitOrange);
  // Three orange blocks at x 5, 8.3 and 11.6 follow a red block at the row's left end.
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(5 + i * 3.3, 5.5, 2, 4));
  p.setBrush(kAccentRed);
  p.drawRect(QRectF(1.5, 5.5, 2.5, 4));
}

void HitCell(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kAccentBlue);
  p.drawRect(QRectF(1.5, 1.5, 11, 11));
  p.setBrush(QColor(0, 220, 0));
  p.drawRect(QRectF(5, 5, 4, 7.5));
}

void Triangle(QPainter& p, qreal x, qreal y, qreal size, const QColor& colour) {
  p.setPen(InkPen(1.0, colour.darker(150)));
  p.setBrush(colour);
  // The tip lies 0.85 * size to the right, at half height. For PlayPattern, with x 3 and size 13,
  // the triangle spans y 1.5..14.5 and its tip reaches x 14.05.
  p.drawPolygon(QPolygonF({{x, y}, {x + size * 0.85, y + size / 2}, {x, y + size}}));
}

void ResumeBar(QPainter& p, qreal x, qreal y, qreal h) {
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentGreen.darker(130));
  p.drawRect(QRectF(x, y, 2, h));
}

void Loop(QPainter& p) {
  p.setPen(InkPen(1.6, kAccentBlue));
  p.setBrush(Qt::NoBrush);
  // Angles are in sixteenths of a degree. The two 150-degree arcs cover 30..180 and 210..360
  // degrees, leaving two 30-degree gaps for the arrowheads.
  p.drawArc(QRectF(2, 3, 12, 10), 30 * 16, 150 * 16);
  p.drawArc(QRectF(2, 3, 12, 10), 210 * 16, 150 * 16);
  p.setPen(InkPen(1.0, kAccentBlue));
  p.setBrush(kAccentBlue);
  p.drawPolygon(QPolygonF({{12.5, 2}, {15, 5.5}, {11, 6}}));
  p.drawPolygon(QPolygonF({{3.5, 14}, {1, 10.5}, {5, 10}}));
}

// A window frame with a blue title bar 2.5 units high. The highlight rectangle marks which part of
// the window the icon refers to.
void Window(QPainter& p, const QRectF& highlight) {
  p.setPen(InkPen());
  p.setBrush(kPaper);
  p.drawRect(QRectF(0.5, 1.5, 15, 13));
  p.setBrush(kAccentBlue);
  p.drawRect(QRectF(0.5, 1.5, 15, 2.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kHitOrange);
  p.drawRect(highlight);
}

void VelocityBars(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(QColor(0, 200, 0));
  for (int i = 0; i < 3; ++i) {
    // Heights are 4, 7.5 and 11, with every bar ending at y 14.5, so the bars rise left to right.
    const qreal h = 4 + i * 3.5;
    p.drawRect(QRectF(1.5 + i * 4, 14.5 - h, 3, h));
  }
}

void Letter(QPainter& p, const QString& text, const QRectF& box, const QColor& colour) {
  QFont font;
  // QFont needs a whole pixel size, so the glyph is first laid out at roughly the box's height,
  // then fitted exactly by the scaling below.
  font.setPixelSize(static_cast<int>(box.height()));
  font.setBold(true);
  // The design grid is scaled; glyphs are drawn as outlines so they scale with it.
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF bounds = path.boundingRect();
  // The smaller ratio keeps the whole glyph inside the box both ways. For example, an outline 5
  // wide and 10 high in a 7 x 10 box gets scale min(1.4, 1.0) = 1.0.
  const qreal scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
  // The transform is moved to centre the outline on the box, and restore() puts it back so later
  // drawing on the grid is unaffected.
  p.save();
  p.translate(box.center());
  p.scale(scale, scale);
  p.translate(-bounds.center());
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(path);
  p.restore();
}

void InfoDisc(QPainter& p) {
  p.setPen(InkPen(1.0, kAccentBlue.darker(140)));
  p.setBrush(kAccentBlue);
  p.drawEllipse(QRectF(1, 1, 14, 14));
  Letter(p, "i", QRectF(6, 3.5, 4, 9), Qt::white);
}

void Sliders(QPainter& p) {
  p.setPen(InkPen(1.2));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(3 + i * 5, 1.5), QPointF(3 + i * 5, 14.5));
  p.setPen(InkPen());
  p.setBrush(kAccentYellow);
  // Each knob's top y for the three tracks, placed at different heights.
  const qreal knobs[] = {10, 4, 8};
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(1.5 + i * 5, knobs[i], 3, 3));
}

void Dice(QPainter& p) {
  p.setPen(InkPen());
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(1.5, 1.5, 12, 12), 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  // Five pips: the four corners and the centre.
  for (const QPointF& c : {QPointF(4.5, 4.5), QPointF(7.5, 7.5), QPointF(10.5, 10.5),
                           QPointF(10.5, 4.5), QPointF(4.5, 10.5)})
    p.drawEllipse(c, 1.1, 1.1);
}

void CurvedArrow(QPainter& p, bool back) {
  p.save();
  // Undo (back true) draws as is, with the arrowhead on the left. For Redo, x maps to 16 - x, so
  // the head's point at x 1.5 lands at 14.5. save/restore keeps the mirroring from reaching later
  // drawing.
  if (!back) {
    p.translate(16, 0);
    p.scale(-1, 1);
  }
  p.setPen(InkPen(1.8, kAccentBlue));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(4, 7);
  path.cubicTo(8, 2, 15, 4, 13, 12);
  p.drawPath(path);
  p.setPen(InkPen(1.0, kAccentBlue));
  p.setBrush(kAccentBlue);
  p.drawPolygon(QPolygonF({{1.5, 4}, {6.5, 4.5}, {3.5, 9.5}}));
  p.restore();
}

// --- badges in the bottom-right corner ------------------------------------------------------

void BadgeDisc(QPainter& p, const QColor& colour) {
  // A 7-unit disc centred on (12, 12), in the grid's bottom-right corner. The white rim sets it
  // apart from the base picture it overlaps.
  p.setPen(InkPen(1.0, Qt::white));
  p.setBrush(colour);
  p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
}

void PlusBadge(QPainter& p) {
  BadgeDisc(p, kAccentGreen);
  p.setPen(InkPen(1.4, Qt::white));
  p.drawLine(QPointF(12, 10), QPointF(12, 14));
  p.drawLine(QPointF(10, 12), QPointF(14, 12));
}

void MinusBadge(QPainter& p) {
  BadgeDisc(p, kAccentRed);
  p.setPen(InkPen(1.4, Qt::white));
  p.drawLine(QPointF(10, 12), QPointF(14, 12));
}

void EditBadge(QPainter& p) {
  BadgeDisc(p, kAccentYellow.darker(120));
  p.setPen(InkPen(1.4, Qt::white));
  p.drawLine(QPointF(10.3, 13.7), QPointF(13.7, 10.3));
}

void CopyBadge(QPainter& p) {
  BadgeDisc(p, kAccentBlue);
  p.setPen(InkPen(0.9, Qt::white));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(10, 10, 2.5, 2.5));
  p.drawRect(QRectF(11.5, 11.5, 2.5, 2.5));
}

void PlayBadge(QPainter& p) {
  BadgeDisc(p, kAccentGreen);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({{10.8, 10}, {14, 12}, {10.8, 14}}));
}

void ResumeBadge(QPainter& p) {
  BadgeDisc(p, kAccentGreen.darker(130));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(10, 10, 1, 4));
  p.drawPolygon(QPolygonF({{11.6, 10}, {14.4, 12}, {11.6, 14}}));
}

void ChooseBadge(QPainter& p) {
  BadgeDisc(p, kAccentBlue);
  p.setPen(InkPen(1.3, Qt::white));
  p.drawPolyline(QPolygonF({{10, 12}, {11.5, 13.6}, {14, 10.5}}));
}

// Draws the base, then the badge, so the badge lies on top.
Draw With(Draw base, void (*badge)(QPainter&)) {
  return [base, badge](QPainter& p) {
    base(p);
    badge(p);
  };
}

const std::map<QString, Draw>& Pictures() {
  // Built on the first call by an immediately invoked lambda; later calls return the same map.
  static const std::map<QString, Draw> pictures = [] {
    std::map<QString, Draw> m;
    // Page has extra parameters with defaults, which a std::function taking only a painter cannot
    // bind directly, so a lambda supplies them.
    const Draw page = [](QPainter& p) { Page(p); };
    const Draw drum = Drum, grid = PatternGrid, list = SongList, track = TrackRow;
    // Keys are action names; ActionIcon returns a null icon for any name missing here.
    m["ShowAboutForm"] = InfoDisc;
    m["ShowOptionsForm"] = Sliders;
    m["EditModeToggle"] = Pencil;
    m["DeleteSelection"] = [](QPainter& p) { Cross(p, QRectF(3, 3, 10, 10), 2.4); };
    m["CutSelection"] = Scissors;
    m["CopySelection"] = TwoPages;
    m["PasteSelection"] = Clipboard;
    m["SelectAll"] = [](QPainter& p) {
      DashedFrame(p);
      HitSquares(p, 4, 6);
    };
    m["FillSelectionSingleHits"] = [](QPainter& p) {
      HitSquares(p, 4, 2);
      HitSquares(p, 4, 9.5);
    };
    m["FillSelectionTuplets"] = TupletBracket;
    m["NewSong"] = With(page, PlusBadge);
    m["OpenSong"] = Folder;
    m["SaveSong"] = Floppy;
    m["SaveSongAs"] = With(Floppy, EditBadge);
    m["ExportSongToWAV"] = Wave;
    m["ExportSongToMIDI"] = Keys;
    m["ImportMIDI"] = With(Keys, PlusBadge);
    m["Exit"] = Door;
    m["AddInstrument"] = With(drum, PlusBadge);
    m["DeleteInstrument"] = With(drum, MinusBadge);
    m["EditInstrument"] = With(drum, EditBadge);
    m["SelectInstrument"] = With(drum, ChooseBadge);
    m["AddPattern"] = With(grid, PlusBadge);
    m["DeletePattern"] = With(grid, MinusBadge);
    m["AddCopiedPattern"] = With(grid, CopyBadge);
    m["RandomizePattern"] = Dice;
    m["PlaylistAddEntry"] = With(list, PlusBadge);
    m["PlaylistDeleteEntry"] = With(list, MinusBadge);
    m["PlaylistEditEntry"] = With(list, EditBadge);
    m["AddTrack"] = With(track, PlusBadge);
    m["DeleteTrack"] = With(track, MinusBadge);
    m["EditHit"] = With(HitCell, EditBadge);
    m["DeleteHit"] = With(HitCell, MinusBadge);
    m["PlaySong"] = With(list, PlayBadge);
    m["ResumeSong"] = With(list, ResumeBadge);
    // Size 13 from y 1.5 fills the grid's height, down to 14.5.
    m["PlayPattern"] = [](QPainter& p) { Triangle(p, 3, 1.5, 13, kAccentGreen); };
    m["ResumePattern"] = [](QPainter& p) {
      // The bar at x 2..4 sits left of the triangle, which starts at 5.5.
      ResumeBar(p, 2, 1.5, 13);
      Triangle(p, 5.5, 1.5, 13, kAccentGreen);
    };
    m["Stop"] = [](QPainter& p) {
      p.setPen(InkPen(1.0, kAccentRed.darker(150)));
      p.setBrush(kAccentRed);
      p.drawRect(QRectF(2.5, 2.5, 11, 11));
    };
    m["PlayLooped"] = Loop;
    m["RecordMidi"] = [](QPainter& p) {
      p.setPen(InkPen(1.0, kAccentRed.darker(150)));
      p.setBrush(kAccentRed);
      p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    };
    // A pendulum metronome: a wooden body, its arm swung to one side.
    m["Metronome"] = [](QPainter& p) {
      p.setPen(InkPen());
      p.setBrush(kWood);
      p.drawPolygon(QPolygonF({{5.5, 1.5}, {10.5, 1.5}, {13.5, 14.5}, {2.5, 14.5}}));
      p.setBrush(kPaper);
      p.drawRect(QRectF(4.5, 10.5, 7, 2.5));
      p.setPen(InkPen(1.2));
      p.drawLine(QPointF(8, 11.5), QPointF(11.5, 3));
      p.setBrush(kInk);
      p.drawEllipse(QPointF(10.4, 5.6), 1.2, 1.2);
    };
    // The three panel toggles share one window picture and differ only in the highlighted area.
    m["HitPanelToggleShow"] = [](QPainter& p) { Window(p, QRectF(2, 5, 12, 2.5)); };
    m["PatternPanelToggleShow"] = [](QPainter& p) { Window(p, QRectF(2, 8.5, 7.5, 5)); };
    m["SongPanelToggleShow"] = [](QPainter& p) { Window(p, QRectF(10.5, 8.5, 3.5, 5)); };
    m["IncreaseVelocity"] = With(VelocityBars, PlusBadge);
    m["DecreaseVelocity"] = With(VelocityBars, MinusBadge);
    m["TemplateSwitchToSingles"] = [](QPainter& p) {
      HitSquares(p, 1, 6);
      Letter(p, "1", QRectF(7, 3, 7, 10), kInk);
    };
    m["TemplateSwitchToTuplets"] = [](QPainter& p) {
      TupletBracket(p);
      Letter(p, "3", QRectF(6.5, 0.2, 3, 4.6), kInk);
    };
    m["Undo"] = [](QPainter& p) { CurvedArrow(p, true); };
    m["Redo"] = [](QPainter& p) { CurvedArrow(p, false); };
    return m;
  }();
  return pictures;
}

// Draws one picture at every size and ratio; disabled pictures are grayed and faded.
class PictureIconEngine : public QIconEngine {
 public:
  // Created by ActionIcon and clone with names found in the map, so the lookup in scaledPixmap
  // finds its picture.
  explicit PictureIconEngine(QString name) : name_(std::move(name)) {}

  // The copy keeps the name and repaints from it, since the engine caches no pixmaps.
  QIconEngine* clone() const override { return new PictureIconEngine(name_); }
  QString key() const override { return QStringLiteral("RuxbeatActionIcon"); }
  QString iconName() override { return name_; }
  // Only a hint for Qt; scaledPixmap draws any size asked for.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {{16, 16}, {24, 24}, {32, 32}, {48, 48}};
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // Without a paint device the ratio is 1. The pixmap is made in device pixels, so a 16 x 16
    // rect at ratio 2 gets a 32 x 32 image.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // An empty size gives a null pixmap, before any image or painter is made.
    if (size.isEmpty()) return QPixmap();
    // `size` is in device pixels already (QIcon multiplies it by the ratio before asking).
    const qreal ratio = scale > 0 ? scale : 1.0;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      // Maps the 16-unit grid onto the image: a 48 x 48 image gets a factor of 3.0 in each
      // direction.
      p.scale(image.width() / 16.0, image.height() / 16.0);
      Pictures().at(name_)(p);
    }
    // Other modes keep the picture's own colours.
    if (mode == QIcon::Disabled) Gray(image);
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
  }

 private:
  // Converts to non-premultiplied ARGB32 first, so the grey levels written below stay valid next
  // to the halved alpha. Each level is 128 + gray / 2, lifting 0..255 into 128..255: black becomes
  // 128 and white 255. Alpha is halved, so the icon also fades.
  static void Gray(QImage& image) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int level = 128 + qGray(line[x]) / 2;
        line[x] = qRgba(level, level, level, qAlpha(line[x]) / 2);
      }
    }
  }

  QString name_;
};

}  // namespace

QIcon ActionIcon(const QString& actionName) {
  // An unknown name gets a null QIcon, and no engine is made for it.
  if (Pictures().count(actionName) == 0) return QIcon();
  // The QIcon takes ownership of the engine.
  return QIcon(new PictureIconEngine(actionName));
}

QStringList ActionIconNames() {
  QStringList names;
  // std::map keeps its keys ordered, so the names come out sorted.
  for (const auto& [name, draw] : Pictures()) names << name;
  return names;
}
