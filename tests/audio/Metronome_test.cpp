/*
 * Checks the metronome at three levels: which click a step gets, the shape of the generated click
 * sounds, and where clicks land in audio the engine captures to a WAV file. The last test
 * schedules clicks at future clock times and waits for the engine's frame counter to pass them. It
 * then frees the engine and reads the left channel back with libsndfile, so the file is read only
 * after the engine is freed.
 */
#include "audio/Metronome.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/ClickSound.h"
#include "engine/AudioEngine.h"
#include "engine/SampleData.h"

namespace {

using namespace std::chrono_literals;
using TClick = TMetronome::TClick;

TEST(MetronomeTest, ClicksOnBeatsWithTheAccentOnTheBarsFirst) {
  struct TCase {
    int Step;
    int StepsPerBeat;
    TClick Click;
  };
  // A step on a beat clicks, and step 0 clicks with the accent; off-beat steps, a zero
  // steps-per-beat and a negative step all give no click.
  const TCase cases[] = {{0, 4, TClick::Accent}, {4, 4, TClick::Beat}, {12, 4, TClick::Beat},
                         {1, 4, TClick::None},   {6, 4, TClick::None}, {0, 1, TClick::Accent},
                         {5, 1, TClick::Beat},   {9, 3, TClick::Beat}, {3, 0, TClick::None},
                         {-4, 4, TClick::None}};
  for (const TCase& c : cases) {
    EXPECT_EQ(TMetronome::ClickFor(c.Step, c.StepsPerBeat), c.Click)
        << c.Step << "/" << c.StepsPerBeat;
  }
}

// Zero crossings of a sound: twice its frequency times its length.
int Crossings(const std::vector<float>& samples) {
  int count = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // Each sign change between neighbours counts once, and an exact zero counts as non-negative.
    if ((samples[i - 1] < 0.0f) != (samples[i] < 0.0f)) ++count;
  }
  return count;
}

TEST(MetronomeTest, ClicksAreShortTonesThatEndInSilence) {
  for (const bool accent : {false, true}) {
    const auto click = TClickSound::Make(48000, accent);
    ASSERT_EQ(click->Channels, 1);
    ASSERT_EQ(click->Rate, 48000);
    EXPECT_EQ(click->Frames(), 1920);  // 40 ms
    float peak = 0.0f;
    for (float v : click->Samples) peak = std::max(peak, std::abs(v));
    const float expected = accent ? TClickSound::AccentPeak : TClickSound::NormalPeak;
    EXPECT_LE(peak, expected);
    EXPECT_GT(peak, expected * 0.8f);
    EXPECT_EQ(click->Samples.front(), 0.0f);  // no step at the start
    // The tail must be under 0.2% of the peak, so the click fades out instead of stopping on a
    // step.
    EXPECT_LT(std::abs(click->Samples.back()), expected * 0.002f);
    const double hz = accent ? TClickSound::AccentHz : TClickSound::NormalHz;
    // A tone of f Hz lasting L seconds crosses zero about 2·f·L times; the tolerance of 2 allows
    // for the two ends.
    EXPECT_NEAR(Crossings(click->Samples), 2 * hz * TClickSound::LengthSeconds, 2) << accent;
  }
}

std::vector<float> ReadLeft(const std::string& path, int& rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  // A file that fails to open gives an empty vector and leaves rate unchanged.
  if (!file) return {};
  std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, all.data(), info.frames);
  sf_close(file);
  rate = info.samplerate;
  std::vector<float> left(static_cast<std::size_t>(info.frames));
  // Samples are interleaved, so frame i's left sample sits at index i times the channel count.
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = all[i * info.channels];
  return left;
}

// Clicks land on the output's time line at the frames their due moments map to, the accent
// louder; off clicks nothing unless forced (a count-in).
TEST(MetronomeTest, ClicksLandAtTheirDueFrames) {
  const auto path =
      std::filesystem::temp_directory_path() / ("metronome-" + std::to_string(::getpid()) + ".wav");
  TAudioEngine& engine = TAudioEngine::Instance();
  ASSERT_TRUE(engine.Init("capture:" + path.string()));
  TFrame expected[3] = {};
  {
    TMetronome metronome;
    ASSERT_TRUE(metronome.Load());
    EXPECT_EQ(metronome.Step(0, 4, TClock::now(), false), TClick::None) << "off";
    metronome.SetOn(true);
    // Set 200 ms ahead so that every scheduled click is still due in the future.
    const TClockTime t0 = TClock::now() + 200ms;
    EXPECT_EQ(metronome.Step(0, 4, t0), TClick::Accent);
    EXPECT_EQ(metronome.Step(2, 4, t0 + 250ms), TClick::None);
    EXPECT_EQ(metronome.Step(4, 4, t0 + 500ms), TClick::Beat);
    metronome.SetOn(false);
    // The fourth argument forces a click while the metronome is off.
    EXPECT_EQ(metronome.Step(8, 4, t0 + 1000ms, true), TClick::Beat) << "count-in";
    expected[0] = engine.FrameForTime(t0);
    expected[1] = engine.FrameForTime(t0 + 500ms);
    expected[2] = engine.FrameForTime(t0 + 1000ms);
    const auto deadline = TClock::now() + 20s;
    // Waits until the output is 4000 frames past the last click, so its whole sound is written, or
    // gives up after 20 s.
    while (engine.CurrentFrame() < expected[2] + 4000 && TClock::now() < deadline)
      std::this_thread::sleep_for(5ms);
  }
  engine.Free();
  int rate = 0;
  const std::vector<float> out = ReadLeft(path.string(), rate);
  std::filesystem::remove(path);
  ASSERT_GT(out.size(), static_cast<std::size_t>(expected[2] + 2000));

  // Each click's first audible frame lies within its 1 ms rise of the expected frame, with
  // silence before; the peaks tell the accent from the beats.
  std::vector<float> peaks;
  TFrame from = 0;
  for (const TFrame frame : expected) {
    TFrame onset = from;
    while (onset < static_cast<TFrame>(out.size()) && std::abs(out[onset]) < 0.01f) ++onset;
    EXPECT_GE(onset, frame);
    // rate / 1000 frames is 1 ms, e.g. 48 frames at 48000 Hz.
    EXPECT_LE(onset, frame + rate / 1000);
    float peak = 0.0f;
    // The window of rate / 20 frames is 50 ms, longer than the 40 ms click.
    for (TFrame i = onset; i < onset + rate / 20; ++i) peak = std::max(peak, std::abs(out[i]));
    peaks.push_back(peak);
    // The next search starts past this window, so this click's tail is not taken for the next
    // onset.
    from = onset + rate / 20;
  }
  EXPECT_GT(peaks[0], peaks[1] * 1.3f);
  EXPECT_NEAR(peaks[1], peaks[2], 0.01f);
}

}  // namespace
