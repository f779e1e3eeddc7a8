/*
 * Checks the window's action icons. Each name in kActions must give a non-null icon whose 16 by 16
 * picture is partly, but not wholly, opaque and differs byte for byte from every other.
 * ActionIconNames must list exactly those names. The icon must be drawn afresh at a pixel ratio of
 * 2, fade to gray when disabled, and paint through QIcon::paint the same as its ratio-2 pixmap. A
 * name outside the table gives a null icon.
 */
#include "graphics/ActionIcons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <set>

namespace {

// The names of the window's action table, and the two edits beyond it.
const QStringList kActions = {"ShowAboutForm",
                              "ShowOptionsForm",
                              "EditModeToggle",
                              "DeleteSelection",
                              "CutSelection",
                              "CopySelection",
                              "PasteSelection",
                              "SelectAll",
                              "FillSelectionSingleHits",
                              "FillSelectionTuplets",
                              "NewSong",
                              "OpenSong",
                              "SaveSong",
                              "SaveSongAs",
                              "ExportSongToWAV",
                              "ExportSongToMIDI",
                              "ImportMIDI",
                              "Exit",
                              "AddInstrument",
                              "DeleteInstrument",
                              "EditInstrument",
                              "AddPattern",
                              "DeletePattern",
                              "AddCopiedPattern",
                              "RandomizePattern",
                              "PlaylistAddEntry",
                              "PlaylistDeleteEntry",
                              "PlaylistEditEntry",
                              "AddTrack",
                              "DeleteTrack",
                              "SelectInstrument",
                              "EditHit",
                              "ResumeSong",
                              "ResumePattern",
                              "PlaySong",
                              "PlayPattern",
                              "Stop",
                              "PlayLooped",
                              "RecordMidi",
                              "Metronome",
                              "HitPanelToggleShow",
                              "PatternPanelToggleShow",
                              "SongPanelToggleShow",
                              "IncreaseVelocity",
                              "DecreaseVelocity",
                              "TemplateSwitchToSingles",
                              "TemplateSwitchToTuplets",
                              "DeleteHit",
                              "Undo",
                              "Redo"};

// Counts pixels more than half opaque (alpha above 128); it works on any format, since pixel()
// hands back a QRgb either way.
int OpaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128;
  return count;
}

// Every icon must have more than 20 such pixels and fewer than 256, so it is neither blank nor a
// filled square; the set of raw bytes catches two actions that share one picture.
TEST(ActionIcon, EveryActionHasItsOwnVisiblePicture) {
  std::set<QByteArray> seen;
  for (const QString& name : kActions) {
    const QIcon icon = ActionIcon(name);
    ASSERT_FALSE(icon.isNull()) << name.toStdString();
    const QImage image =
        icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(16, 16)) << name.toStdString();
    EXPECT_GT(OpaquePixels(image), 20) << name.toStdString();
    EXPECT_LT(OpaquePixels(image), 16 * 16) << name.toStdString() << " covers the whole square";
    // The bytes are only comparable because every image was converted to ARGB32 at 16 by 16 just
    // above, giving one layout for all.
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                           static_cast<qsizetype>(image.sizeInBytes()));
    EXPECT_TRUE(seen.insert(bytes).second) << name.toStdString() << " looks like another icon";
  }
  // Both lists are sorted, so order does not matter, but a missing, extra or repeated name still
  // fails.
  QStringList expected = kActions, names = ActionIconNames();
  expected.sort();
  names.sort();
  EXPECT_EQ(names, expected);
}

TEST(ActionIcon, DrawnSharpAtTheScreensRatioAndGrayWhenDisabled) {
  const QIcon icon = ActionIcon("PlayPattern");
  // A ratio of 2 must give 32 by 32 device pixels that still report 16 by 16 logical pixels
  // through devicePixelRatio.
  const QPixmap doubled = icon.pixmap(QSize(16, 16), 2.0);
  EXPECT_EQ(doubled.size(), QSize(32, 32));
  EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
  // Drawn at 32 device pixels, not a 16-pixel picture blown up: more distinct edge levels.
  const QImage big = doubled.toImage();
  // The 16-pixel picture blown up with QImage::scaled's default transformation; if the icon only
  // upscaled, the two images would match.
  const QImage blown = icon.pixmap(QSize(16, 16), 1.0).toImage().scaled(32, 32);
  EXPECT_NE(big.convertToFormat(QImage::Format_ARGB32),
            blown.convertToFormat(QImage::Format_ARGB32));

  const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
  // Counts pixels whose red, green and blue differ; zero means the disabled picture is gray
  // throughout.
  int coloured = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb p = disabled.pixel(x, y);
      coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
    }
  EXPECT_EQ(coloured, 0);
  // Disabled must also be fainter: fewer pixels over half opaque than the normal picture.
  EXPECT_GT(OpaquePixels(icon.pixmap(QSize(16, 16), 1.0).toImage()), OpaquePixels(disabled));
}

TEST(ActionIcon, PaintedIntoAHighDensityImageAtItsRatio) {
  // As a tool button paints it: into a device with a pixel ratio of 2, through QIcon::paint.
  QImage target(QSize(16, 16) * 2, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(2);
  target.fill(Qt::transparent);
  {
    QPainter painter(&target);
    ActionIcon("Stop").paint(&painter, QRect(0, 0, 16, 16));
  }
  const QImage direct = ActionIcon("Stop")
                            .pixmap(QSize(16, 16), 2.0)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Both images get ratio 1 before the comparison, so only their pixels and format can decide it.
  target.setDevicePixelRatio(1);
  QImage expected = direct;
  expected.setDevicePixelRatio(1);
  EXPECT_EQ(target, expected);
}

TEST(ActionIcon, UnknownNamesHaveNoIcon) {
  // An empty name, an unknown word and the lower-case spelling of a known action: lookup is by
  // exact, case-sensitive name.
  for (const QString& name : {QString(), QString("Nothing"), QString("playpattern")})
    EXPECT_TRUE(ActionIcon(name).isNull()) << name.toStdString();
}

}  // namespace
