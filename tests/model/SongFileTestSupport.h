#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/FileSink.h"
#include "model/Song.h"
#include "model/SongFile.h"

// Helpers of the song file tests: a private folder per test (with the desktop trash inside
// it), the current directory put back afterwards, and song files built byte by byte.
namespace song_file_test {

namespace fs = std::filesystem;

using TBytes = std::vector<std::uint8_t>;

inline TBytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& path, const TBytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& path, const std::string& text) {
  WriteAll(path, TBytes(text.begin(), text.end()));
}

inline std::string ReadText(const fs::path& path) {
  const TBytes bytes = ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

inline std::string KitFile(const std::string& name) {
  return (fs::path(RUXBEAT_DEMO_KIT_DIR) / name).string();
}

// Copies a demo kit sample to `path` (creating its folder) and returns the path.
inline std::string CopyKitFile(const std::string& name, const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::copy_file(KitFile(name), path, fs::copy_options::overwrite_existing);
  return path.string();
}

// A song file written field by field, as another program would write it.
class TFileBuilder {
 public:
  TFileBuilder& Magic(const std::string& magic = "RX10") {
    Bytes.insert(Bytes.end(), magic.begin(), magic.end());
    return *this;
  }
  TFileBuilder& Int(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
      Bytes.push_back(static_cast<std::uint8_t>(u >> shift));
    return *this;
  }
  TFileBuilder& Byte(std::uint8_t value) {
    Bytes.push_back(value);
    return *this;
  }
  // `bytes` go into the file as they are (Windows-1252 text).
  TFileBuilder& Str(const std::string& bytes) {
    Int(static_cast<std::int32_t>(bytes.size()));
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // An instrument record with the given sample paths in slots 0.. and empty ones after.
  TFileBuilder& Instrument(const std::string& name, const std::vector<std::string>& samples,
                           std::uint8_t pickRandom = 1, std::int32_t volume = 100,
                           std::uint32_t color = 0, std::int32_t midiNote = 0) {
    Str(name);
    for (std::size_t i = 0; i < 10; ++i) Str(i < samples.size() ? samples[i] : "");
    Byte(pickRandom).Int(volume).Int(static_cast<std::int32_t>(color)).Int(midiNote);
    return *this;
  }
  // A pattern header: name, tempo, beats, beat type, steps per beat, track count.
  TFileBuilder& Pattern(const std::string& name, std::int32_t tempo, std::int32_t beats,
                        std::int32_t beatType, std::int32_t stepsPerBeat, std::int32_t tracks) {
    return Str(name).Int(tempo).Int(beats).Int(beatType).Int(stepsPerBeat).Int(tracks);
  }
  TFileBuilder& Hit(std::int32_t numHits, std::int32_t patternLength,
                    std::vector<std::int32_t> velocities) {
    Int(1).Int(numHits).Int(patternLength);
    velocities.resize(9, 0);
    for (std::int32_t v : velocities) Int(v);
    return *this;
  }
  TFileBuilder& Empty(int steps = 1) {
    for (int i = 0; i < steps; ++i) Int(0);
    return *this;
  }
  TBytes Bytes;
};

// A fresh folder for one test, removed afterwards. The desktop trash (XDG_DATA_HOME) and HOME
// point inside it, so no test touches the real ones; the current directory, which saving and
// loading change, is put back.
class SongFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "ruxbeat-songfile-" + std::string(info->test_suite_name()) + "-" +
                       info->name() + "-" + std::to_string(::getpid());
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised tests
    }
    Root = fs::temp_directory_path() / name;
    fs::remove_all(Root);
    fs::create_directories(Root / "home" / ".local" / "share");
    SavedCwd = fs::current_path();
    OldXdg = Env("XDG_DATA_HOME");
    OldHome = Env("HOME");
    ::setenv("XDG_DATA_HOME", (Root / "home" / ".local" / "share").c_str(), 1);
    ::setenv("HOME", (Root / "home").c_str(), 1);
  }
  void TearDown() override {
    TFileSink::FailAfter(-1, 0);
    fs::current_path(SavedCwd);
    Restore("XDG_DATA_HOME", OldXdg);
    Restore("HOME", OldHome);
    // Tests lock files and folders; unlock everything so it can all be removed.
    std::error_code ignored;
    fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add, ignored);
    std::error_code walk;
    for (fs::recursive_directory_iterator it(Root, walk), end; !walk && it != end;
         it.increment(walk)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(Root, ignored);
  }
  fs::path TrashFiles() const { return Root / "home" / ".local" / "share" / "Trash" / "files"; }

  fs::path Root;

 private:
  static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string("=") + value : std::string();
  }
  static void Restore(const char* name, const std::string& old) {
    if (old.empty()) {
      ::unsetenv(name);
    } else {
      ::setenv(name, old.c_str() + 1, 1);
    }
  }
  fs::path SavedCwd;
  std::string OldXdg, OldHome;
};

}  // namespace song_file_test
