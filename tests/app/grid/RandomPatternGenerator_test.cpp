// Random patterns: their structure under a scripted generator, their velocities under a real one.
#include "app/grid/RandomPatternGenerator.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "model/DrumPattern.h"

namespace {

// Two tracks of 16 steps.
void MakeTracks(TDrumPattern& pattern) {
  pattern.AddTrack(0);
  pattern.AddTrack(1);
  ASSERT_EQ(pattern.StepCount(), 16);
}

TEST(RandomPatternGenerator, AttemptsStartAtStepZeroAndFollowEachOtherAfterTheirGaps) {
  // Draws in order; each comment gives the attempt and where the next one starts.
  std::deque<int> draws{
      // track 0
      1, 2,        // single at 0; next at 0 + 1 + 2 = 3
      0, 2, 2, 0,  // tuplet of 3 hits over 3 steps at 3; next at 6
      0, 0, 1, 3,  // one hit "tuplet" over 2 steps at 6: refused; next at 6 + 2 + 3 = 11
      1, 0,        // single at 11; next at 12
      0, 8, 7, 0,  // 9 hits over 8 steps at 12 runs past step 15: refused; next at 20, done
      // track 1
      0, 1, 3, 3,  // tuplet of 2 hits over 4 steps at 0; next at 7
      1, 3,        // single at 7; next at 11
      1, 3,        // single at 11; next at 15
      1, 0,        // single at 15; next at 16, done
  };
  std::vector<int> highs;
  TRandomPatternGenerator generator(
      [&](int high) {
        highs.push_back(high);
        EXPECT_FALSE(draws.empty());
        const int value = draws.front();
        draws.pop_front();
        return value;
      },
      7);
  TDrumPattern pattern;
  MakeTracks(pattern);
  pattern.SetTrackSingleHit(0, 8, 50);  // cleared first
  pattern.Position = 5;
  generator.GenerateRandomPattern(pattern);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(pattern.Position, 0);
  // Kind draws are 0..2, tuplet hits 0..8, lengths 0..7, gaps 0..3.
  EXPECT_EQ(std::vector<int>(highs.begin(), highs.begin() + 6),
            (std::vector<int>{2, 3, 2, 8, 7, 3}));

  struct Expected {
    int Track, Step, NumHits, PatternLength;
  };
  const std::vector<Expected> heads{{0, 0, 1, 1}, {0, 3, 3, 3},  {0, 11, 1, 1}, {1, 0, 2, 4},
                                    {1, 7, 1, 1}, {1, 11, 1, 1}, {1, 15, 1, 1}};
  int filled = 0;
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 16; ++s) filled += pattern.Tracks[t]->Hits[s] != nullptr;
  EXPECT_EQ(filled, 1 + 3 + 1 + 4 + 1 + 1 + 1);
  for (const Expected& e : heads) {
    const TDrumHit* hit = pattern.Tracks[e.Track]->Hits[e.Step].get();
    ASSERT_NE(hit, nullptr) << e.Track << "/" << e.Step;
    EXPECT_EQ(hit->TupletStart, -1);
    EXPECT_EQ(hit->NumHits, e.NumHits);
    EXPECT_EQ(hit->PatternLength, e.PatternLength);
  }
}

TEST(RandomPatternGenerator, VelocitiesLieAroundOneHundredAndPatternsDiffer) {
  TRandomPatternGenerator generator;
  TDrumPattern first;
  TDrumPattern second;
  MakeTracks(first);
  MakeTracks(second);
  generator.GenerateRandomPattern(first);
  generator.GenerateRandomPattern(second);
  bool differ = false;
  for (int t = 0; t < 2; ++t) {
    for (int s = 0; s < 16; ++s) {
      const TDrumHit* hit = first.Tracks[t]->Hits[s].get();
      const TDrumHit* other = second.Tracks[t]->Hits[s].get();
      differ = differ || (hit == nullptr) != (other == nullptr) ||
               (hit && other && hit->Velocities != other->Velocities);
      if (!hit || hit->TupletStart != -1) continue;
      for (int k = 0; k < hit->NumHits; ++k) {
        EXPECT_GE(hit->Velocities[k], 85);
        EXPECT_LE(hit->Velocities[k], 115);
      }
    }
  }
  // Two patterns of 32 slots with random velocities alike by chance: practically never.
  EXPECT_TRUE(differ);
}

}  // namespace
