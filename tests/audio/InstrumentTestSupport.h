#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/AudioEngine.h"

// Paths of the demo kit, a private temporary folder, and an open (silent) output for tests
// that play instruments.
namespace instrument_test {

inline std::string KitFile(const std::string& name) {
  return (std::filesystem::path(RUXBEAT_DEMO_KIT_DIR) / name).string();
}

inline void OpenNullOutput() {
  TAudioEngine& engine = TAudioEngine::Instance();
  if (!engine.IsOpen()) {
    ASSERT_TRUE(engine.Init("null"));
  }
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
 public:
  TTempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Path = std::filesystem::temp_directory_path() /
           ("ruxbeat-audio-" + std::string(info ? info->name() : "test") + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  std::string Write(const std::string& name, const std::string& content) const {
    const auto file = Path / name;
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }
  std::filesystem::path Path;
};

}  // namespace instrument_test
