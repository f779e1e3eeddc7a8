#pragma once

// `ruxbeat-cli play` run from tests: the command with its output device, what it printed, and
// the samples of a capture file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace cli_test {

inline std::uint32_t Le(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The samples of a captured file (32-bit float, interleaved stereo); empty if it is not one.
inline std::vector<float> CapturedSamples(const fs::path& path) {
  const std::string bytes = ReadText(path);
  std::vector<float> samples;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return samples;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = Le(bytes, at + 4);
    if (bytes.compare(at, 4, "data") == 0 && at + 8 + size <= bytes.size()) {
      samples.resize(size / sizeof(float));
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * sizeof(float));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

inline float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

class PlayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-play");
    ASSERT_TRUE(fs::exists(DemoSong)) << DemoSong;
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Starts `play args...` with stdout and stderr in files (not a terminal) on `device`.
  pid_t Start(const std::vector<std::string>& args, const std::string& device) const {
    std::vector<std::string> all = {"play"};
    all.insert(all.end(), args.begin(), args.end());
    return StartCli(all, Folder, {{"RUXBEAT_AUDIO_DEVICE", device}});
  }
  static int Wait(pid_t pid) { return WaitCli(pid); }
  int Run(const std::vector<std::string>& args, const std::string& device = "null") const {
    return Wait(Start(args, device));
  }
  std::string Out() const { return ReadLines(Folder / "stdout.txt"); }
  std::string Err() const { return ReadLines(Folder / "stderr.txt"); }

  fs::path Folder;
};

}  // namespace cli_test
