// The pattern name, instrument heading and beat scale images.
#include <gtest/gtest.h>

#include "ImageProbe.h"
#include "graphics/BeatScaleImage.h"
#include "graphics/CellPainting.h"
#include "graphics/ColorRef.h"
#include "graphics/DrumInstrumentImage.h"
#include "graphics/PatternNameImage.h"

namespace {

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kGray(128, 128, 128), kSilver(192, 192, 192),
    kOrange(222, 89, 4);

// Expected colour at row y of a shading that runs from `from` at the top and bottom edges to `to`
// in the middle. It builds a gradient of height / 2 entries and mirrors the lower half onto it.
// For height 28 there are 14 entries: rows 0 and 27 both read entry 0, and rows 13 and 14 both
// read entry 13.
QColor EdgeToCentre(const QColor& from, const QColor& to, int height, int y) {
  const auto g = BuildGradient(from, to, height / 2);
  return g[y < height / 2 ? y : height - 1 - y];
}

// The rows a centred 11-pixel name never reaches in a 28-pixel image.
const int kClearRows[] = {0, 1, 2, 3, 4, 5, 22, 23, 24, 25, 26, 27};

// The parameter is the device pixel ratio, set at 1.0 and 2.0 by the instantiation at the end.
// Every expectation is in logical pixels, so both ratios must give the same logical picture.
class HeadingImagesTest : public ::testing::TestWithParam<qreal> {};

// The same image object is rendered twice, once fancy and once plain, so the second pass also
// checks that turning Fancy off replaces the gray border. The logical size stays 96 by 32 at
// either ratio.
TEST_P(HeadingImagesTest, PatternNameIsOrangeOnBlackInsideAGrayBorderWhenFancy) {
  TPatternNameImage image;
  image.DevicePixelRatio = GetParam();
  image.Text = "Verse";
  for (const bool fancy : {true, false}) {
    image.Fancy = fancy;
    image.Render();
    ASSERT_EQ(image.Bitmap.deviceIndependentSize(), QSizeF(96, 32));
    const auto colours = ColoursIn(image.Bitmap, QRect(0, 0, 96, 32));
    // The colour sets must match exactly, so any blended edge colour in the border or the text
    // makes the test fail.
    const auto expected = fancy ? std::set<QRgb>{kGray.rgb(), kBlack.rgb(), kOrange.rgb()}
                                : std::set<QRgb>{kBlack.rgb(), kOrange.rgb()};
    EXPECT_EQ(colours, expected) << "fancy " << fancy;
    if (fancy) {
      for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(LogicalPixel(image.Bitmap, i, 0), kGray);
        EXPECT_EQ(LogicalPixel(image.Bitmap, i, 31), kGray);
      }
      // Column 1 is still border and column 2 is already the black field, which pins the border's
      // side width.
      EXPECT_EQ(LogicalPixel(image.Bitmap, 1, 16), kGray);
      EXPECT_EQ(LogicalPixel(image.Bitmap, 2, 16), kBlack);
    }
    // Centred: the orange ink sits in the middle of the image.
    const int r = RatioOf(image.Bitmap);
    const QRect ink = DeviceBoxOf(image.Bitmap, kOrange);
    // This is the centre of the orange ink box in device pixels, turned into logical pixels. For
    // example, ink from device column 80 to 111 at ratio 2 gives (80 + 111 + 1) / 2 / 2 = 48, the
    // middle of 96. It must be within 3 logical pixels.
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0 / r, 48, 3) << "fancy " << fancy;
    EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0 / r, 16, 3) << "fancy " << fancy;
  }
}

// Ink width in logical pixels of a heading's text, found by its face colour.
double InkWidth(const QImage& bitmap, const QColor& face) {
  // The device-pixel width of the bounding box of `face`, divided by the ratio. Any other pixel of
  // the face colour outside the text would widen it.
  return DeviceBoxOf(bitmap, face).width() / bitmap.devicePixelRatio();
}

// The name is drawn whole only while its width is less than Width - 8. With a name 50 wide, Width
// 59 leaves 51, so the name stays whole. Width 58 leaves exactly 50, so the name is shortened. The
// reference width `whole` comes from a heading 100 pixels wider than the name.
TEST_P(HeadingImagesTest, InstrumentNameIsShortenedFromTheWidthMinusEightAndShownWholeBelow) {
  TDrumInstrumentImage image;
  image.DevicePixelRatio = GetParam();
  image.Height = 28;
  image.HasInstrument = true;
  image.Color = ColorFromColorRef(0x00804000);  // no white or gray in it
  const QString name = "Snare drum";
  const int nameWidth = CellTextWidth(name, CellFont("Arial", 8));
  for (const bool fancy : {true, false}) {
    image.Fancy = fancy;
    // The text face is white on a fancy heading and gray on a plain one; InkWidth finds the text
    // by this colour.
    const QColor face = fancy ? kWhite : kGray;
    image.Text = name;
    image.Width = nameWidth + 100;
    image.Render();
    const double whole = InkWidth(image.Bitmap, face);
    // This is a sanity check that the face colour was found and covers nearly the measured text
    // width, before narrower widths are compared against it.
    ASSERT_GT(whole, nameWidth - 4);
    image.Width = nameWidth + 9;  // narrower than width - 8: whole
    image.Render();
    EXPECT_EQ(InkWidth(image.Bitmap, face), whole) << "fancy " << fancy;
    image.Width = nameWidth + 8;  // as wide as width - 8: shortened, ends in "..."
    image.Render();
    EXPECT_LT(InkWidth(image.Bitmap, face), whole) << "fancy " << fancy;
    // The ellipsis is checked directly on ShortenText with the same font, because the rendered ink
    // only shows that the text got narrower.
    const QString shortened = ShortenText(name, CellFont("Arial", 8), image.Width);
    EXPECT_TRUE(shortened.endsWith("...")) << shortened.toStdString();
  }
}

// Rows outside the text carry only the bar shading. The three logical columns at each end shade
// from black at the edges to white in the middle. The columns between shade from black to red. A
// plain heading is flat red, with only gray and black added for the text.
TEST_P(HeadingImagesTest, InstrumentBarShadesTheColourBetweenLightEnds) {
  TDrumInstrumentImage image;
  image.DevicePixelRatio = GetParam();
  image.Width = 92;
  image.Height = 28;
  image.HasInstrument = true;
  image.Color = ColorFromColorRef(0x000000FF);  // stored red
  image.Text = "Kick";
  image.Render();
  for (const int y : kClearRows)
    for (int x = 0; x < 92; ++x) {
      // For the 92-pixel width, the end columns are x 0 to 2 and x 89 to 91.
      const bool end = x < 3 || x >= 89;
      // The red expected here is what ColorFromColorRef must produce for the stored value set
      // above.
      const QColor expected = EdgeToCentre(kBlack, end ? kWhite : QColor(255, 0, 0), 28, y);
      ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), expected) << x << "," << y;
    }
  // In the fancy heading the name's face is white, so some white ink must exist beyond the white
  // end shading of the clear rows.
  EXPECT_FALSE(DeviceBoxOf(image.Bitmap, kWhite).isEmpty());  // the name's face

  image.Fancy = false;
  image.Render();
  for (const int y : kClearRows)
    for (int x = 0; x < 92; ++x) ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), QColor(255, 0, 0));
  EXPECT_EQ(ColoursIn(image.Bitmap, QRect(0, 0, 92, 28)),
            (std::set<QRgb>{QColor(255, 0, 0).rgb(), kGray.rgb(), kBlack.rgb()}));
}

// Here HasInstrument is never set to true, and Color and Text are set but must not show. Every
// sampled column, ends included, shades from white at the edges to gray in the middle.
TEST_P(HeadingImagesTest, TrackWithoutInstrumentSaysEmptyWhateverNameItLastHad) {
  TDrumInstrumentImage image;
  image.DevicePixelRatio = GetParam();
  image.Width = 92;
  image.Height = 28;
  image.Text = "Left over";
  image.Color = QColor(255, 0, 0);
  image.Render();
  for (const int y : kClearRows)
    for (const int x : {0, 2, 3, 45, 91})
      ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), EdgeToCentre(kWhite, kGray, 28, y)) << y;
  // A copy of the empty heading, taken to prove that a different Text renders exactly the same
  // pixels.
  const QImage fancyEmpty = image.Bitmap;
  image.Text = "Something else";
  image.Render();
  EXPECT_EQ(image.Bitmap, fancyEmpty);

  image.Fancy = false;
  image.Render();
  EXPECT_EQ(ColoursIn(image.Bitmap, QRect(0, 0, 92, 28)),
            (std::set<QRgb>{kWhite.rgb(), kGray.rgb(), kBlack.rgb()}));
  // "- Empty -" is narrower than 92 - 8: shown whole, as wide as in a very wide heading.
  const double ink = InkWidth(image.Bitmap, kGray);
  image.Width = 300;
  image.Render();
  EXPECT_EQ(InkWidth(image.Bitmap, kGray), ink);
}

// With 4 steps per beat, steps 0, 4 and 8 start a beat and show a white numeral. The other nine
// steps are shaded over the whole cell with no numeral: white to gray when fancy, flat silver when
// plain. On start cells, the 3-pixel end columns shade to white and the inner columns to silver,
// or are flat gray when plain.
TEST_P(HeadingImagesTest, BeatScaleNumbersTheFirstStepOfEachBeatAndShadesTheOthers) {
  TBeatScaleImage image;
  image.DevicePixelRatio = GetParam();
  image.Width = image.Height = 28;
  for (const bool fancy : {true, false}) {
    image.Fancy = fancy;
    image.StepsPerBeat = 4;
    std::vector<QImage> starts;
    for (int step = 0; step < 12; ++step) {
      image.Step = step;
      image.Render();
      if (step % 4 == 0) {
        starts.push_back(image.Bitmap);
        EXPECT_FALSE(DeviceBoxOf(image.Bitmap, kWhite).isEmpty()) << step;
        for (const int y : kClearRows) {
          const QColor edge = fancy ? EdgeToCentre(kBlack, kWhite, 28, y) : kGray;
          const QColor inner = fancy ? EdgeToCentre(kBlack, kSilver, 28, y) : kGray;
          for (int x = 0; x < 28; ++x)
            ASSERT_EQ(LogicalPixel(image.Bitmap, x, y), x < 3 || x >= 25 ? edge : inner)
                << "step " << step << " at " << x << "," << y;
        }
        continue;
      }
      for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
          ASSERT_EQ(LogicalPixel(image.Bitmap, x, y),
                    fancy ? EdgeToCentre(kWhite, kGray, 28, y) : kSilver)
              << "step " << step << " at " << x << "," << y;
    }
    // Beats 1, 2 and 3 look different from each other ...
    EXPECT_NE(starts[0], starts[1]);
    EXPECT_NE(starts[1], starts[2]);
    EXPECT_NE(starts[0], starts[2]);
    // ... and each is the same number whatever the beat length: step 8 of 4 per beat and step
    // 2 of 1 per beat are both beat 3.
    const std::tuple<int, int, int> same[] = {{0, 1, 0}, {3, 3, 1}, {2, 1, 2}, {6, 3, 2}};
    // Width, Height and Fancy are unchanged from the loop above, so a matching beat must reproduce
    // the earlier bitmap exactly.
    for (const auto& [step, perBeat, start] : same) {
      image.Step = step;
      image.StepsPerBeat = perBeat;
      image.Render();
      EXPECT_EQ(image.Bitmap, starts[start]) << step << " of " << perBeat;
    }
  }
}

// Both zero and negative steps per beat must leave the read 32 by 32 area entirely silver, the
// plain colour of a cell with no numeral.
TEST_P(HeadingImagesTest, BeatScaleWithoutStepsPerBeatShowsNoNumber) {
  TBeatScaleImage image;
  image.DevicePixelRatio = GetParam();
  image.Fancy = false;
  for (const int perBeat : {0, -4}) {
    image.StepsPerBeat = perBeat;
    image.Render();
    EXPECT_EQ(ColoursIn(image.Bitmap, QRect(0, 0, 32, 32)), std::set<QRgb>{kSilver.rgb()});
  }
}

// The suffixes x1 and x2 name the two ratio runs in test output.
INSTANTIATE_TEST_SUITE_P(Ratios, HeadingImagesTest, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

}  // namespace
