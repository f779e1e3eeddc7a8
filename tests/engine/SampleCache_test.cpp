#include "engine/SampleCache.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include "EngineFixture.h"
#include "engine/SampleData.h"

namespace {

using namespace engine_test;

TEST(SampleCacheTest, DecodesEachFileOnceAndRemembersFailures) {
  TTempDir dir;
  const std::string kick = dir.File("kick.wav");
  WriteSound(kick, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, Click(100, 0, 0.5f, 1));
  const std::string later = dir.File("later.wav");

  TSampleCache cache(48000, 2);
  auto first = cache.Get(kick);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Rate, 48000);
  EXPECT_EQ(first->Channels, 1);      // mono stays mono: the mixers spread it over both channels
  EXPECT_EQ(cache.Get(kick), first);  // the same buffer, not a second decoding

  EXPECT_EQ(cache.Get(later), nullptr);
  EXPECT_EQ(cache.Error(), TAudioError::FileOpen);
  // The file appears afterwards, but the cache answers from what it found the first time.
  WriteSound(later, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, Click(100, 0, 0.5f, 1));
  EXPECT_EQ(cache.Get(later), nullptr);
  EXPECT_EQ(cache.Error(), TAudioError::FileOpen);
  EXPECT_FALSE(cache.ErrorText().empty());

  EXPECT_NE(cache.Get(kick), nullptr);
  EXPECT_EQ(cache.Error(), TAudioError::Ok);
  EXPECT_EQ(cache.Size(), 2u);
  cache.Clear();
  EXPECT_NE(cache.Get(later), nullptr);
}

}  // namespace
