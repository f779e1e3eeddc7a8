#pragma once

// `ruxbeat-cli render` run from tests with a settings folder of its own, and the format of the
// WAV files it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace cli_test {

inline std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The format of a WAV file, from its "fmt " and "data" chunks.
struct TWavFormat {
  int Tag = 0;  // 1 integer PCM, 3 float
  int Channels = 0;
  int Rate = 0;
  int Bits = 0;
  double Seconds = 0;
};

inline TWavFormat ReadFormat(const fs::path& path) {
  const std::string bytes = ReadText(path);
  TWavFormat format;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return format;
  std::uint32_t dataBytes = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = Le(bytes, at + 4, 4);
    if (id == "fmt ") {
      format.Tag = static_cast<int>(Le(bytes, at + 8, 2));
      format.Channels = static_cast<int>(Le(bytes, at + 10, 2));
      format.Rate = static_cast<int>(Le(bytes, at + 12, 4));
      format.Bits = static_cast<int>(Le(bytes, at + 22, 2));
    } else if (id == "data") {
      dataBytes = size;
    }
    at += 8 + size + (size & 1);
  }
  if (format.Rate > 0 && format.Channels > 0 && format.Bits > 0)
    format.Seconds =
        static_cast<double>(dataBytes) / (format.Rate * format.Channels * format.Bits / 8);
  return format;
}

// The names in `folder` that start with `prefix`.
inline std::vector<std::string> NamesStartingWith(const fs::path& folder,
                                                  const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-render");
    fs::create_directories(Folder / "config");
    ASSERT_TRUE(fs::exists(DemoSong)) << DemoSong;
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Runs the command with its own settings folder, and stdin not a terminal.
  TRun Run(const std::vector<std::string>& args) const {
    return RunCli(args, Folder, {{"RUXBEAT_CONFIG_DIR", (Folder / "config").string()}});
  }

  fs::path Folder;
};

}  // namespace cli_test
