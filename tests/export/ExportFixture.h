#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/AudioTypes.h"
#include "export/ExportLog.h"
#include "model/Song.h"

namespace export_test {

// Keeps every line, so a test can compare the whole log.
class TMemoryLog : public TExportLog {
 public:
  void Open() override { ++Opened; }
  void AddLine(const std::string& line) override { Lines.push_back(line); }
  void AppendToLast(const std::string& text) override {
    if (Lines.empty()) Lines.emplace_back();
    Lines.back() += text;
  }
  void Close() override { ++Closed; }

  std::vector<std::string> Lines;
  int Opened = 0;
  int Closed = 0;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  std::string File(const std::string& name) const { return (Path / name).string(); }
  std::filesystem::path Path;
};

// A mono 32-bit float WAV: one full-scale spike at frame 0, then `frames` - 1 frames of silence.
// Mixed at its own rate it shows a hit's exact frame and gain.
void WriteClick(const std::string& path, int rate, int frames = 32);

struct TWavContent {
  int Rate = 0;
  int Channels = 0;
  bool Float = false;  // 32-bit float; otherwise 16-bit PCM
  std::vector<float> Samples;
  TFrame Frames() const {
    return Channels > 0 ? static_cast<TFrame>(Samples.size()) / Channels : 0;
  }
};
// The whole file; fails the test when it cannot be read.
TWavContent ReadWav(const std::string& path);

// A sounding frame of a file: where, and the value of its first channel.
struct TSpike {
  TFrame Frame;
  float Value;
};
// Every frame with a non-zero value on any channel.
std::vector<TSpike> Spikes(const TWavContent& wav);

// Appends an instrument named `name` playing `sampleFile` in slot 0, picked at random (so the
// velocity sets the gain). Returns its index.
int AddInstrument(TSong& song, const std::string& name, const std::string& sampleFile);
// Appends a pattern with the given timing and `tracks` tracks, each playing the instrument of
// the same index (or none for -1). Returns it.
TDrumPattern& AddPattern(TSong& song, int tempo, int beatType, int beats, int stepsPerBeat,
                         const std::vector<int>& trackInstruments);

}  // namespace export_test
