// Writes a sheet of cell images (both looks, every kind of cell) to a PNG, for looking at the
// images without the window: cell-gallery OUT.png [RATIO]
// With a third argument "icons", the sheet shows every action icon instead, at 16 and 32
// pixels, enabled and disabled.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "graphics/ActionIcons.h"
#include "graphics/BeatScaleImage.h"
#include "graphics/ColorRef.h"
#include "graphics/DrumInstrumentImage.h"
#include "graphics/DrumhitImage.h"
#include "graphics/PatternNameImage.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: cell-gallery OUT.png [RATIO]\n");
    return 2;
  }
  const qreal ratio = argc > 2 ? QString(argv[2]).toDouble() : 1.0;
  if (argc > 3 && QString(argv[3]) == "icons") {
    const QStringList names = ActionIconNames();
    QImage sheet(QSize(16 * 40, 96) * ratio, QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    int i = 0;
    for (const QString& name : names) {
      const QIcon icon = ActionIcon(name);
      const int x = 4 + (i % 24) * 26, y = 4 + (i / 24) * 46;
      painter.drawPixmap(x, y, icon.pixmap(QSize(16, 16), ratio));
      painter.drawPixmap(x, y + 18, icon.pixmap(QSize(16, 16), ratio, QIcon::Disabled));
      ++i;
    }
    painter.end();
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
  }
  QImage sheet(QSize(560, 200) * ratio, QImage::Format_RGB32);
  sheet.setDevicePixelRatio(ratio);
  sheet.fill(QColor(192, 192, 192));
  QPainter painter(&sheet);
  for (const bool fancy : {true, false}) {
    const int top = fancy ? 4 : 100;
    TPatternNameImage name;
    name.Fancy = fancy;
    name.DevicePixelRatio = ratio;
    name.Text = "New Drum Pattern";
    name.Render();
    painter.drawImage(QPoint(4, top), name.Bitmap);

    TDrumInstrumentImage instrument;
    instrument.Fancy = fancy;
    instrument.Width = 92;
    instrument.Height = 28;
    instrument.DevicePixelRatio = ratio;
    instrument.HasInstrument = true;
    instrument.Text = "Bass drum";
    instrument.Color = ColorFromColorRef(0x000000FF);
    instrument.Render();
    painter.drawImage(QPoint(6, top + 34), instrument.Bitmap);
    instrument.Text = "Open hi-hat with a long name";
    instrument.Color = ColorFromColorRef(0x0000C0FF);
    instrument.Render();
    painter.drawImage(QPoint(6, top + 64), instrument.Bitmap);
    instrument.HasInstrument = false;
    instrument.Render();
    painter.drawImage(QPoint(102, top + 64), instrument.Bitmap);

    TBeatScaleImage beat;
    beat.Fancy = fancy;
    beat.Width = beat.Height = 28;
    beat.DevicePixelRatio = ratio;
    for (int step = 0; step < 9; ++step) {
      beat.Step = step;
      beat.Render();
      painter.drawImage(QPoint(104 + step * 32, top + 2), beat.Bitmap);
    }

    TDrumhitImage hit;
    hit.Fancy = fancy;
    hit.Width = hit.Height = 28;
    hit.DevicePixelRatio = ratio;
    hit.HasHit = true;
    hit.Color = ColorFromColorRef(0x00E08040);
    const int velocities[] = {127, 96, 64, 32, 2};
    for (int i = 0; i < 5; ++i) {
      hit.TupletStart = -1;
      hit.Velocities[0] = velocities[i];
      hit.Render();
      painter.drawImage(QPoint(104 + i * 32, top + 34), hit.Bitmap);
    }
    hit.PatternLength = 2;
    hit.NumHits = 3;
    hit.Render();
    painter.drawImage(QPoint(104 + 5 * 32, top + 34), hit.Bitmap);
    hit.PatternLength = 1;
    hit.NumHits = 1;
    hit.TupletStart = 5;
    hit.Render();
    painter.drawImage(QPoint(104 + 6 * 32, top + 34), hit.Bitmap);
    hit.HasHit = false;
    hit.Render();
    painter.drawImage(QPoint(104 + 7 * 32, top + 34), hit.Bitmap);
  }
  painter.end();
  return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
