#include "app/grid/PatternGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <optional>

#include "GridFixture.h"
#include "audio/AudioStartup.h"
#include "graphics/BeatScaleImage.h"
#include "graphics/ColorRef.h"
#include "graphics/DrumInstrumentImage.h"
#include "graphics/DrumhitImage.h"
#include "graphics/PatternNameImage.h"

namespace grid_test {
namespace {

const QColor White(255, 255, 255), Orange(222, 89, 4), Gray(128, 128, 128), Silver(192, 192, 192);

struct TLook {
  bool Fancy;
  qreal Ratio;
};
const TLook Looks[] = {{true, 1.0}, {false, 1.0}, {true, 2.0}, {false, 2.0}};

// The images as rendering them afresh gives them.
QImage FreshHit(const TDrumHit& hit, std::uint32_t colorRef, TLook look) {
  TDrumhitImage image;
  image.Width = image.Height = 28;
  image.Fancy = look.Fancy;
  image.DevicePixelRatio = look.Ratio;
  image.HasHit = true;
  image.TupletStart = hit.TupletStart;
  image.PatternLength = hit.PatternLength;
  image.NumHits = hit.NumHits;
  for (int i = 0; i < 9; ++i) image.Velocities[i] = hit.Velocities[i];
  image.Color = ColorFromColorRef(colorRef);
  image.Render();
  return image.Bitmap;
}

QImage FreshHeading(bool hasInstrument, const QString& name, std::uint32_t colorRef, TLook look) {
  TDrumInstrumentImage image;
  image.Width = 92;
  image.Height = 28;
  image.Fancy = look.Fancy;
  image.DevicePixelRatio = look.Ratio;
  image.HasInstrument = hasInstrument;
  image.Text = name;
  image.Color = ColorFromColorRef(colorRef);
  image.Render();
  return image.Bitmap;
}

QImage FreshBeat(int step, int stepsPerBeat, TLook look) {
  TBeatScaleImage image;
  image.Width = image.Height = 28;
  image.Fancy = look.Fancy;
  image.DevicePixelRatio = look.Ratio;
  image.Step = step;
  image.StepsPerBeat = stepsPerBeat;
  image.Render();
  return image.Bitmap;
}

QImage FreshName(const QString& name, TLook look) {
  TPatternNameImage image;
  image.Width = 96;
  image.Height = 32;
  image.Fancy = look.Fancy;
  image.DevicePixelRatio = look.Ratio;
  image.Text = name;
  image.Render();
  return image.Bitmap;
}

QRect Inset(const QRect& cell) {
  return cell.adjusted(2, 2, -2, -2);
}

class PatternGridTest : public ::testing::Test {
 protected:
  // A grid of `size` showing pattern 0 of `song`, refreshed.
  void Show(TSong& song, QSize size = {700, 200}) {
    Grid.resize(size);
    Grid.SetPattern(&song, 0);
    Grid.RefreshPatternGrid();
  }
  QRect CellRect(int column, int row) const {
    return Grid.Geometry().CellRect({column, row}, Grid.ScrollOffset());
  }
  TPatternGrid Grid;
};

TEST_F(PatternGridTest, GridShapeFollowsThePattern) {
  struct Case {
    int Tracks, Beats, StepsPerBeat;
    bool HasPattern;
    int Columns, Rows;
  };
  const Case cases[] = {
      {3, 4, 4, true, 17, 4},      {0, 4, 4, true, 17, 2},  // a placeholder row
      {16, 16, 16, true, 257, 17}, {1, 3, 2, true, 7, 2},  {3, 4, 4, false, 1, 1},
  };
  for (const Case& c : cases) {
    auto song = MakeSong(c.Tracks, c.Beats, c.StepsPerBeat);
    if (!c.HasPattern) {
      ASSERT_TRUE(song->DeletePattern(0));
    }
    Show(*song);
    EXPECT_EQ(Grid.Geometry().ColumnCount(), c.Columns) << c.Tracks << " " << c.Beats;
    EXPECT_EQ(Grid.Geometry().RowCount(), c.Rows) << c.Tracks << " " << c.Beats;
    EXPECT_EQ(Grid.Geometry().Selectable().IsEmpty(), !c.HasPattern);
  }
  // After the last pattern went, a new one brings the fixed row and column back.
  auto song = MakeSong(2);
  ASSERT_TRUE(song->DeletePattern(0));
  Show(*song);
  EXPECT_TRUE(Grid.Selection().IsEmpty());
  song->AddPattern();
  Grid.RefreshPatternGrid();
  EXPECT_EQ(Grid.Geometry().ColumnCount(), 17);
  EXPECT_EQ(Grid.Geometry().RowCount(), 2);
  EXPECT_EQ(Grid.Geometry().CellAt({5, 5}, {}), (TGridCell{0, 0}));
  EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 1, 1}));
}

TEST_F(PatternGridTest, CellsShowTheirImagesInsideTwoPixelMargins) {
  auto song = MakeSong(3);
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.SetTrackSingleHit(0, 2, 100);
  pattern.SetTrackTuplet(1, 4, 3, 3, {96, 80, 112});
  pattern.SetTrackSingleHit(2, 0, 64);
  pattern.Tracks[2]->Instrument = nullptr;  // its hit stays stored but is not shown
  Grid.SetPlayCursorEnabled(false);
  Show(*song);
  Grid.SetSelection({16, 3, 16, 3});  // away from the cells looked at

  for (const TLook look : Looks) {
    SCOPED_TRACE(testing::Message() << "fancy " << look.Fancy << " ratio " << look.Ratio);
    Grid.SetFancy(look.Fancy);
    const QImage shown = PaintGrid(Grid, look.Ratio);
    const qreal r = look.Ratio;

    EXPECT_TRUE(SamePixels(Crop(shown, CellRect(0, 0), r), FreshName("Verse", look)));
    EXPECT_TRUE(MarginIs(shown, CellRect(0, 1), r, Silver));
    EXPECT_TRUE(SamePixels(Crop(shown, Inset(CellRect(0, 1)), r),
                           FreshHeading(true, "Kick", RedRef, look)));
    EXPECT_TRUE(SamePixels(Crop(shown, Inset(CellRect(0, 2)), r),
                           FreshHeading(true, "Snare", BlueRef, look)));
    EXPECT_TRUE(
        SamePixels(Crop(shown, Inset(CellRect(0, 3)), r), FreshHeading(false, "", 0, look)));
    for (int step : {0, 1, 4}) {
      EXPECT_TRUE(MarginIs(shown, CellRect(step + 1, 0), r, Silver));
      EXPECT_TRUE(
          SamePixels(Crop(shown, Inset(CellRect(step + 1, 0)), r), FreshBeat(step, 4, look)))
          << "beat scale step " << step;
    }
    // A single hit.
    EXPECT_TRUE(MarginIs(shown, CellRect(3, 1), r, White));
    EXPECT_TRUE(SamePixels(Crop(shown, Inset(CellRect(3, 1)), r),
                           FreshHit(*pattern.Tracks[0]->Hits[2], RedRef, look)));
    // A tuplet of length 3 at step 4: its head at column 5, continuations at 6 and 7, each
    // drawn from its own slot; column 8 is empty again.
    for (int column = 5; column <= 7; ++column) {
      const TDrumHit& slot = *pattern.Tracks[1]->Hits[column - 1];
      EXPECT_TRUE(
          SamePixels(Crop(shown, Inset(CellRect(column, 2)), r), FreshHit(slot, BlueRef, look)))
          << "column " << column;
    }
    EXPECT_FALSE(
        SamePixels(Crop(shown, Inset(CellRect(5, 2)), r), Crop(shown, Inset(CellRect(6, 2)), r)));
    EXPECT_TRUE(AllPixels(shown, CellRect(8, 2), r, White));
    // The track without an instrument shows only the background.
    EXPECT_TRUE(AllPixels(shown, CellRect(1, 3), r, White));
    ASSERT_NE(pattern.Tracks[2]->Hits[0], nullptr);
    // One-pixel silver lines between all cells, fixed ones included.
    EXPECT_TRUE(AllPixels(shown, QRect(96, 0, 1, 4 * 33), r, Silver));
    EXPECT_TRUE(AllPixels(shown, QRect(129, 0, 1, 4 * 33), r, Silver));
    EXPECT_TRUE(AllPixels(shown, QRect(0, 32, 97 + 16 * 33, 1), r, Silver));
    // Beyond the last column the grid is white.
    EXPECT_TRUE(AllPixels(
        shown, QRect(97 + 16 * 33, 0, Grid.viewport()->width() - 97 - 16 * 33, 100), r, White));
  }
}

TEST_F(PatternGridTest, SelectedCellsTakeTheModesColour) {
  auto song = MakeSong(3);
  song->Patterns[0]->SetTrackSingleHit(0, 2, 100);
  Show(*song);
  Grid.SetSelection({3, 1, 4, 2});
  for (const qreal ratio : {1.0, 2.0}) {
    for (const bool editing : {true, false}) {
      Grid.SetEditingMode(editing);
      const QColor selected = editing ? Orange : Gray;
      const QImage shown = PaintGrid(Grid, ratio);
      // A hit cell shows the colour in its margin; outside editing mode (the play cursor) its
      // image is veiled in gray as well, so the cursor reads over a column of hits. An empty
      // cell shows the colour all over.
      EXPECT_TRUE(MarginIs(shown, CellRect(3, 1), ratio, selected)) << editing << ratio;
      QImage image = FreshHit(*song->Patterns[0]->Tracks[0]->Hits[2], RedRef, {true, ratio});
      if (!editing) {
        QPainter veil(&image);
        veil.fillRect(QRect(0, 0, 28, 28), QColor(128, 128, 128, 140));
      }
      EXPECT_TRUE(SamePixels(Crop(shown, Inset(CellRect(3, 1)), ratio), image)) << editing << ratio;
      EXPECT_TRUE(AllPixels(shown, CellRect(4, 2), ratio, selected)) << editing << ratio;
      EXPECT_TRUE(AllPixels(shown, CellRect(5, 1), ratio, White)) << editing << ratio;
      // Headings are never selected.
      EXPECT_TRUE(MarginIs(shown, CellRect(0, 1), ratio, Silver));
      EXPECT_TRUE(MarginIs(shown, CellRect(3, 0), ratio, Silver));
    }
  }
}

TEST_F(PatternGridTest, PlaceholderRowAndMissingPatternShowOnlyBackgrounds) {
  auto song = MakeSong(0);
  Grid.SetPlayCursorEnabled(false);
  Show(*song);
  Grid.SetSelection({16, 1, 16, 1});
  QImage shown = PaintGrid(Grid, 1.0);
  EXPECT_TRUE(AllPixels(shown, CellRect(0, 1), 1.0, Silver));
  EXPECT_TRUE(AllPixels(shown, CellRect(1, 1), 1.0, White));
  EXPECT_TRUE(AllPixels(shown, CellRect(16, 1), 1.0, Orange));
  EXPECT_TRUE(AllPixels(
      shown, QRect(0, 66, Grid.viewport()->width(), Grid.viewport()->height() - 66), 1.0, White));

  ASSERT_TRUE(song->DeletePattern(0));
  Grid.RefreshPatternGrid();
  shown = PaintGrid(Grid, 2.0);
  EXPECT_TRUE(AllPixels(shown, CellRect(0, 0), 2.0, White));
  EXPECT_TRUE(AllPixels(
      shown, QRect(97, 0, Grid.viewport()->width() - 97, Grid.viewport()->height()), 2.0, White));
  EXPECT_TRUE(AllPixels(
      shown, QRect(0, 33, Grid.viewport()->width(), Grid.viewport()->height() - 33), 2.0, White));
}

TEST_F(PatternGridTest, CachedImagesFollowEverythingTheyShow) {
  auto song = MakeSong(2);
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.SetTrackSingleHit(0, 0, 100);
  Grid.SetPlayCursorEnabled(false);
  Show(*song);
  Grid.SetSelection({16, 2, 16, 2});
  const QImage first = PaintGrid(Grid, 1.0);
  const int renders = Grid.Images().RenderCount();
  EXPECT_TRUE(SamePixels(PaintGrid(Grid, 1.0), first));
  EXPECT_EQ(Grid.Images().RenderCount(), renders) << "a second paint renders nothing";

  // Changes made in place, as the hit and instrument dialogs make them.
  pattern.Tracks[0]->Hits[0]->Velocities[0] = 30;
  song->Instruments[1]->Color = 0x0000FF00;
  song->Instruments[1]->Name = "Hat";
  pattern.Name = "Chorus";
  const QImage changed = PaintGrid(Grid, 1.0);
  const TLook look{true, 1.0};
  EXPECT_TRUE(SamePixels(Crop(changed, Inset(CellRect(1, 1)), 1.0),
                         FreshHit(*pattern.Tracks[0]->Hits[0], RedRef, look)));
  EXPECT_TRUE(SamePixels(Crop(changed, Inset(CellRect(0, 2)), 1.0),
                         FreshHeading(true, "Hat", 0x0000FF00, look)));
  EXPECT_TRUE(SamePixels(Crop(changed, CellRect(0, 0), 1.0), FreshName("Chorus", look)));

  // Look and ratio are part of the key: going back gives the first picture again.
  Grid.SetFancy(false);
  PaintGrid(Grid, 2.0);
  Grid.SetFancy(true);
  EXPECT_TRUE(SamePixels(PaintGrid(Grid, 1.0), changed));
}

// The paint events the grid's viewport receives.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget& target) { target.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion Painted;
};

class ShownGridTest : public PatternGridTest {
 protected:
  void ShowOnScreen(TSong& song, QSize size) {
    Show(song, size);
    Grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    QApplication::processEvents();
  }
  // What the screen shows of the viewport, with every blit and partial repaint.
  QImage OnScreen() {
    const QPoint at = Grid.viewport()->mapTo(&Grid, QPoint(0, 0));
    return Grid.screen()
        ->grabWindow(Grid.winId(), at.x(), at.y(), Grid.viewport()->width(),
                     Grid.viewport()->height())
        .toImage();
  }
};

TEST_F(ShownGridTest, CursorStepRepaintsOnlyTheOldAndNewColumns) {
  auto song = MakeSong(3);
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.SetTrackSingleHit(1, 3, 90);
  ShowOnScreen(*song, {700, 200});
  PaintRecorder recorder(*Grid.viewport());

  pattern.Position = 3;
  Grid.UpdatePlayCursor();
  QApplication::processEvents();
  const TGridGeometry& cells = Grid.Geometry();
  EXPECT_EQ(recorder.Painted, QRegion(cells.CellsRect({1, 1, 1, 3}, {})) +
                                  QRegion(cells.CellsRect({4, 1, 4, 3}, {})));
  EXPECT_EQ(Grid.Selection(), (TGridRect{4, 1, 4, 3}));
  EXPECT_TRUE(SamePixels(OnScreen(), PaintGrid(Grid, 1.0)));

  // Step events that find the position unchanged (posted ones that piled up) paint nothing.
  recorder.Painted = QRegion();
  Grid.UpdatePlayCursor();
  Grid.UpdatePlayCursor();
  QApplication::processEvents();
  EXPECT_TRUE(recorder.Painted.isEmpty());

  // Switching the mode repaints the selection only.
  Grid.SetEditingMode(false);
  QApplication::processEvents();
  EXPECT_EQ(recorder.Painted, QRegion(cells.CellsRect({4, 1, 4, 3}, {})));
  EXPECT_TRUE(SamePixels(OnScreen(), PaintGrid(Grid, 1.0)));
}

TEST_F(ShownGridTest, ScrollingShowsWhatAFullRepaintShows) {
  auto song = MakeSong(5);
  TDrumPattern& pattern = *song->Patterns[0];
  for (int step = 0; step < 16; step += 3) pattern.SetTrackSingleHit(step % 5, step, 20 + step * 6);
  pattern.SetTrackTuplet(2, 9, 4, 2, {127, 60, 90, 30});
  ShowOnScreen(*song, {330, 140});
  ASSERT_GT(Grid.horizontalScrollBar()->maximum(), 0);
  ASSERT_GT(Grid.verticalScrollBar()->maximum(), 0);
  const QPoint offsets[] = {{33, 0}, {50, 0}, {50, 20}, {0, 20}, {0, 0}, {200, 40}, {7, 3}};
  for (const QPoint offset : offsets) {
    Grid.horizontalScrollBar()->setValue(offset.x());
    QApplication::processEvents();
    Grid.verticalScrollBar()->setValue(offset.y());
    QApplication::processEvents();
    ASSERT_EQ(Grid.ScrollOffset(), Grid.Geometry().ClampScroll(offset, Grid.viewport()->size()));
    EXPECT_TRUE(SamePixels(OnScreen(), PaintGrid(Grid, 1.0)))
        << "scrolled to " << offset.x() << "," << offset.y();
  }
}

TEST_F(ShownGridTest, PlayCursorScrollsItsColumnIntoView) {
  auto song = MakeSong(2, 16, 4);  // 64 steps
  ShowOnScreen(*song, {400, 150});
  for (int position : {20, 63, 5, 40}) {
    song->Patterns[0]->Position = position;
    Grid.UpdatePlayCursor();
    QApplication::processEvents();
    EXPECT_EQ(Grid.CurrentCell().Column, position + 1);
    const QRect column = CellRect(position + 1, 1);
    EXPECT_GE(column.left(), TGridGeometry::FixedWidth()) << position;
    EXPECT_LE(column.right(), Grid.viewport()->width() - 1) << position;
    EXPECT_TRUE(SamePixels(OnScreen(), PaintGrid(Grid, 1.0))) << position;
  }
}

TEST_F(PatternGridTest, RefreshKeepsTheUsersSelectionOnlyWhileNothingAboutThePatternMoved) {
  auto song = MakeSong(3);
  song->AddPattern();
  song->Patterns[1]->AddTrack(0);
  song->Patterns[1]->Position = 2;
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.Position = 5;
  Show(*song);
  // The first showing puts the cursor: the whole column of the position, made current.
  EXPECT_EQ(Grid.Selection(), (TGridRect{6, 1, 6, 3}));
  EXPECT_EQ(Grid.CurrentCell().Column, 6);

  struct Case {
    const char* What;
    std::function<void()> Change;
    TGridRect Expected;  // after the user selected {2, 1, 3, 2} and the grid was refreshed
  };
  const Case cases[] = {
      {"a dialog closed, the name was typed", [] {}, {2, 1, 3, 2}},
      {"the position moved (a stop, a random pattern)",
       [&] { pattern.Position = 9; },
       {10, 1, 10, 3}},
      {"a track went", [&] { pattern.DeleteTrack(2); }, {10, 1, 10, 2}},
      {"the pattern got shorter", [&] { pattern.SetBeats(2); }, {8, 1, 8, 2}},
      {"another pattern of the same song", [&] { Grid.SetPattern(song.get(), 1); }, {3, 1, 3, 1}},
      {"back to the first", [&] { Grid.SetPattern(song.get(), 0); }, {8, 1, 8, 2}},
      {"the same pattern, said to be another", [&] { Grid.ShowAnotherPattern(); }, {8, 1, 8, 2}},
  };
  for (const Case& c : cases) {
    Grid.SetSelection({2, 1, 3, 2});
    c.Change();
    Grid.RefreshPatternGrid();
    EXPECT_EQ(Grid.Selection(), Grid.Geometry().ClampSelection(c.Expected)) << c.What;
    if (!(c.Expected == TGridRect{2, 1, 3, 2})) {
      EXPECT_EQ(Grid.CurrentCell().Column, c.Expected.Left) << c.What;
    }
  }

  // A step of the pattern (a click on the beat scale) moves the cursor; the selection made
  // afterwards stays through a refresh, the step having been shown already.
  pattern.Position = 1;
  Grid.UpdatePlayCursor();
  EXPECT_EQ(Grid.Selection(), (TGridRect{2, 1, 2, 2}));
  Grid.SetSelection({4, 1, 5, 2});
  Grid.RefreshPatternGrid();
  EXPECT_EQ(Grid.Selection(), (TGridRect{4, 1, 5, 2}));

  // Without the cursor setting nothing moves it.
  Grid.SetSelection({3, 1, 4, 1});
  Grid.SetPlayCursorEnabled(false);
  pattern.Position = 6;
  Grid.UpdatePlayCursor();
  Grid.RefreshPatternGrid();
  EXPECT_EQ(Grid.Selection(), (TGridRect{3, 1, 4, 1}));
  Grid.SetPattern(song.get(), 1);
  Grid.RefreshPatternGrid();
  EXPECT_EQ(Grid.Selection(), (TGridRect{3, 1, 4, 1}));
}

TEST_F(PatternGridTest, RefreshWhilePlayingShowsTheCursor) {
  // The null output: playback runs its clocks without a sound card.
  if (qEnvironmentVariableIsEmpty("RUXBEAT_AUDIO_DEVICE")) qputenv("RUXBEAT_AUDIO_DEVICE", "null");
  ASSERT_TRUE(InitAudio());
  auto song = MakeSong(3);
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.SetTempo(1);  // a step lasts 15 seconds: the position stays put during the test
  Show(*song);
  Grid.SetSelection({10, 1, 12, 3});
  song->PlayPattern(0, false);
  ASSERT_TRUE(song->Playing);
  Grid.RefreshPatternGrid();
  const int column = pattern.Position + 1;
  EXPECT_EQ(Grid.Selection(), (TGridRect{column, 1, column, 3}));
  EXPECT_EQ(Grid.CurrentCell().Column, column);
  song->Stop();
  // After the stop the cursor's column stays selected until the user selects something else.
  Grid.RefreshPatternGrid();
  EXPECT_EQ(Grid.Selection(), (TGridRect{column, 1, column, 3}));
}

TEST_F(ShownGridTest, ArrowKeysMoveTheCurrentCellAndShiftStretchesTheSelection) {
  auto song = MakeSong(3);
  Grid.SetPlayCursorEnabled(false);
  ShowOnScreen(*song, {300, 200});
  Grid.SetCurrentCell({2, 2});
  QTest::keyClick(&Grid, Qt::Key_Right);
  EXPECT_EQ(Grid.CurrentCell(), (TGridCell{3, 2}));
  EXPECT_EQ(Grid.Selection(), (TGridRect{3, 2, 3, 2}));
  QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&Grid, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Grid.Selection(), (TGridRect{3, 2, 4, 3}));
  // The fixed row and column are never reached.
  for (int i = 0; i < 5; ++i) QTest::keyClick(&Grid, Qt::Key_Up);
  for (int i = 0; i < 9; ++i) QTest::keyClick(&Grid, Qt::Key_Left);
  EXPECT_EQ(Grid.CurrentCell(), (TGridCell{1, 1}));
  EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 1, 1}));
  // The current cell stays in view.
  for (int i = 0; i < 15; ++i) QTest::keyClick(&Grid, Qt::Key_Right);
  EXPECT_EQ(Grid.CurrentCell(), (TGridCell{16, 1}));
  const QRect shown = CellRect(16, 1);
  EXPECT_GE(shown.left(), TGridGeometry::FixedWidth());
  EXPECT_LE(shown.right(), Grid.viewport()->width() - 1);
}

TEST_F(ShownGridTest, DraggingPastTheEdgeScrollsAndStretchesTheSelection) {
  auto song = MakeSong(3);
  Grid.SetPlayCursorEnabled(false);
  ShowOnScreen(*song, {300, 200});
  QWidget* view = Grid.viewport();
  QTest::mousePress(view, Qt::LeftButton, {}, CellRect(2, 1).center());
  const int y = CellRect(2, 2).center().y();
  QMouseEvent past(QEvent::MouseMove, QPointF(view->width() + 10, y),
                   view->mapToGlobal(QPointF(view->width() + 10, y)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &past);
  // One step at once, then one every tick of the auto-scroll while the pointer stays out.
  EXPECT_EQ(Grid.ScrollOffset().x(), TGridGeometry::ColumnPitch);
  const TGridRect first = Grid.Selection();
  EXPECT_EQ(first.Left, 2);
  EXPECT_EQ(first.Bottom, 2);
  // Its right end is the column at the viewport's right edge.
  const QRect edge = CellRect(first.Right, 1).adjusted(0, 0, 1, 1);
  EXPECT_TRUE(edge.left() <= view->width() - 1 && view->width() - 1 <= edge.right()) << first.Right;
  QTRY_VERIFY(Grid.Selection().Right == 16);
  EXPECT_EQ(Grid.Selection(), (TGridRect{2, 1, 16, 2}));
  // It goes on until the last column is shown whole.
  QTRY_VERIFY(Grid.ScrollOffset().x() == Grid.horizontalScrollBar()->maximum());
  EXPECT_EQ(Grid.ScrollOffset().x(), Grid.horizontalScrollBar()->maximum());
  EXPECT_LE(CellRect(16, 1).right(), view->width() - 1);
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 1, y));
  EXPECT_EQ(Grid.Selection(), (TGridRect{2, 1, 16, 2}));
}

}  // namespace
}  // namespace grid_test
