/*
 * Helpers for export tests: a temporary folder for each test, a click sample writer, a WAV reader
 * that checks the container and subtype, a spike finder, and builders that add instruments and
 * patterns to a TSong. ReadWav followed by Spikes turns an exported file into the frames that hold
 * sound, so tests can compare hit positions and levels.
 */
#include "ExportFixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include "ClickSample.h"

namespace export_test {

TTempFolder::TTempFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The folder name joins suite, test name and process id, with '/' from parameterized names
  // replaced. Any leftover folder from an earlier run is removed first.
  std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
  for (char& c : name)
    if (c == '/') c = '-';
  Path = std::filesystem::temp_directory_path() /
         ("ruxbeat-export-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(Path);
  std::filesystem::create_directories(Path);
}

TTempFolder::~TTempFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(Path, ignored);
}

void WriteClick(const std::string& path, int rate, int frames) {
  WriteClickSample(path, rate, frames);
}

TWavContent ReadWav(const std::string& path) {
  TWavContent wav;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return wav;
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
  wav.Rate = info.samplerate;
  wav.Channels = info.channels;
  wav.Float = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
  if (!wav.Float) {
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  }
  wav.Samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  // A short read is recorded as a test failure, but the buffer is still returned at full size.
  EXPECT_EQ(sf_readf_float(file, wav.Samples.data(), info.frames), info.frames);
  sf_close(file);
  return wav;
}

// A spike is any frame where some channel is nonzero. It records the frame and channel 0's value,
// so a hit only on channel 1 is listed with 0.
std::vector<TSpike> Spikes(const TWavContent& wav) {
  std::vector<TSpike> spikes;
  for (TFrame f = 0; f < wav.Frames(); ++f) {
    bool sounding = false;
    for (int c = 0; c < wav.Channels; ++c)
      if (wav.Samples[static_cast<std::size_t>(f * wav.Channels + c)] != 0.0f) sounding = true;
    if (sounding) spikes.push_back({f, wav.Samples[static_cast<std::size_t>(f * wav.Channels)]});
  }
  return spikes;
}

int AddInstrument(TSong& song, const std::string& name, const std::string& sampleFile) {
  song.AddInstrument();
  TDrumInstrument& instrument = *song.Instruments.Last();
  instrument.Name = name;
  instrument.PickRandom = true;
  // LoadSample must return 0. The new instrument's index is the count minus one.
  EXPECT_EQ(instrument.LoadSample(0, sampleFile), 0) << sampleFile;
  return song.InstrumentCount() - 1;
}

TDrumPattern& AddPattern(TSong& song, int tempo, int beatType, int beats, int stepsPerBeat,
                         const std::vector<int>& trackInstruments) {
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns.Last();
  pattern.SetTempo(tempo);
  pattern.SetBeatType(beatType);
  pattern.SetBeats(beats);
  pattern.SetStepsPerBeat(stepsPerBeat);
  for (std::size_t t = 0; t < trackInstruments.size(); ++t) {
    pattern.AddTrack(static_cast<int>(t));
    const int index = trackInstruments[t];
    // A negative index leaves the track without an instrument.
    pattern.Tracks[t]->Instrument = index >= 0 ? song.Instruments[index] : nullptr;
  }
  return pattern;
}

}  // namespace export_test
