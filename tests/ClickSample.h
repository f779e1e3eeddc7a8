#pragma once

// A mono 32-bit float WAV: one full-scale spike at frame 0, then silence. Mixed at its own rate
// it shows a hit's exact frame and gain.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

inline void WriteClickSample(const std::string& path, int rate, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path;
  std::vector<float> samples(static_cast<std::size_t>(frames), 0.0f);
  samples[0] = 1.0f;
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}
