#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/AudioTypes.h"
#include "engine/SampleData.h"

// Helpers shared by the engine tests: a private temporary folder, sound files written with
// libsndfile in any format, and reading WAV files back.
namespace engine_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string File(const std::string& name) const { return (Path / name).string(); }
  // Writes raw bytes to a file in the folder and returns its path.
  std::string WriteBytes(const std::string& name, const std::string& bytes) const;

  std::filesystem::path Path;
};

// Writes `frames` (interleaved, `channels` per frame) with the libsndfile format `format`
// (SF_FORMAT_WAV | SF_FORMAT_FLOAT...). Fails the current test when it cannot.
void WriteSound(const std::string& path, int format, int rate, int channels,
                const std::vector<float>& samples);

// The raw bytes of a file ("" when it cannot be read).
std::string ReadBytes(const std::string& path);

// The whole file as floats, or empty data (Channels 0) when it cannot be read.
TSampleData ReadSound(const std::string& path);

// `frames` frames of silence with a one-frame click of `level` at `at` on every channel.
std::vector<float> Click(TFrame frames, TFrame at, float level, int channels);
// A sine of `hz` at `level` for `frames` frames, the same on every channel.
std::vector<float> Tone(TFrame frames, int rate, double hz, float level, int channels);

// First frame whose first channel exceeds `threshold` in magnitude, at or after `from`; -1.
TFrame FirstAbove(const TSampleData& data, float threshold, TFrame from = 0);
// Largest magnitude of channel `channel` over frames [from, to).
float PeakOf(const TSampleData& data, int channel, TFrame from, TFrame to);

}  // namespace engine_test
