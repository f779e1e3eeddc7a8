/*
 * Test helpers: a temporary folder for each test, sound files written and read through libsndfile,
 * interleaved click and sine buffers, and scans for the first loud frame or a peak. All buffers
 * are interleaved, so sample c of frame f sits at f * channels + c. Click and Tone build what
 * WriteSound takes, and ReadSound returns what FirstAbove and PeakOf scan.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace engine_test {

TTempDir::TTempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, so the folder is named with "x" instead.
  const std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "x";
  // The process id keeps two runs of the same test at once from sharing a folder.
  Path = std::filesystem::temp_directory_path() /
         ("ruxbeat-engine-" + name + "-" + std::to_string(::getpid()));
  // Clears whatever an earlier run with the same name left, so each test starts empty.
  std::filesystem::remove_all(Path);
  std::filesystem::create_directories(Path);
}

TTempDir::~TTempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(Path, ignored);
}

std::string TTempDir::WriteBytes(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

void WriteSound(const std::string& path, int format, int rate, int channels,
                const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // On failure ASSERT_NE returns from this function, so nothing is written through a null handle.
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  // Integer division drops a trailing partial frame: 7 samples over 2 channels give 3 frames.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TSampleData ReadSound(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return TSampleData(0, 0, {});
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
  // Shrinks the buffer to the frames actually read.
  samples.resize(static_cast<std::size_t>(got * info.channels));
  sf_close(file);
  return TSampleData(info.samplerate, info.channels, std::move(samples));
}

std::vector<float> Click(TFrame frames, TFrame at, float level, int channels) {
  std::vector<float> samples(static_cast<std::size_t>(frames * channels), 0.0f);
  // Only frame `at` is set, and it must lie in [0, frames): with frames 4, at 1 and 2 channels,
  // indexes 2 and 3 get `level`.
  for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(at * channels + c)] = level;
  return samples;
}

std::vector<float> Tone(TFrame frames, int rate, double hz, float level, int channels) {
  std::vector<float> samples(static_cast<std::size_t>(frames * channels));
  for (TFrame f = 0; f < frames; ++f) {
    // The phase comes from the frame index alone: at 441 Hz and rate 44100 one period spans 100
    // frames.
    const auto v = static_cast<float>(level * std::sin(2.0 * std::numbers::pi * hz * f / rate));
    for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(f * channels + c)] = v;
  }
  return samples;
}

TFrame FirstAbove(const TSampleData& data, float threshold, TFrame from) {
  for (TFrame f = std::max<TFrame>(from, 0); f < data.Frames(); ++f)
    if (std::fabs(data.Samples[static_cast<std::size_t>(f * data.Channels)]) > threshold) return f;
  return -1;
}

float PeakOf(const TSampleData& data, int channel, TFrame from, TFrame to) {
  float peak = 0.0f;
  // The range is clamped to [0, Frames()), so an empty span yields 0.
  for (TFrame f = std::max<TFrame>(from, 0); f < std::min(to, data.Frames()); ++f)
    peak = std::max(peak,
                    std::fabs(data.Samples[static_cast<std::size_t>(f * data.Channels + channel)]));
  return peak;
}

}  // namespace engine_test
