#include "app/grid/GridStatusText.h"

#include <gtest/gtest.h>

#include "GridFixture.h"

namespace grid_test {
namespace {

TEST(GridStatusText, SaysWhatLiesUnderThePointer) {
  auto song = MakeSong(3);
  TDrumPattern& pattern = *song->Patterns[0];
  pattern.SetTrackSingleHit(0, 2, 96);
  pattern.SetTrackTuplet(1, 4, 3, 3, {96, 80, 112});
  pattern.SetTrackSingleHit(2, 0, 64);
  pattern.Tracks[2]->Instrument = nullptr;
  struct Case {
    TGridCell Cell;
    const char* Expected;
  };
  const Case cases[] = {
      {{3, 1}, "Single hit: 96"},
      {{5, 2}, "Tuplet: 96,80,112"},  // the head
      {{7, 2}, "Tuplet: 96,80,112"},  // a continuation slot names its head's hits
      {{8, 2}, "- Empty -"},
      {{1, 3}, "- Empty -"},  // a stored hit on a track without instrument
      {{0, 1}, ""},           // headings, beat scale, outside
      {{3, 0}, ""},
      {{-1, -1}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridStatusText(&pattern, c.Cell).toStdString(), c.Expected)
        << c.Cell.Column << "," << c.Cell.Row;

  auto empty = MakeSong(0);
  EXPECT_EQ(GridStatusText(empty->Patterns[0], {1, 1}), QString());  // the placeholder row
  EXPECT_EQ(GridStatusText(nullptr, {1, 1}), QString());
}

}  // namespace
}  // namespace grid_test
