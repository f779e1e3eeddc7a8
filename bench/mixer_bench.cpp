// Cost of the real-time mixing callback: 512 voices sounding at once at 44.1 kHz stereo, mixed
// in 256-frame blocks on one core, without a device. Reported as voice-frames mixed per second,
// as the number of voices one core could keep up with in real time (printed with a "/s" suffix
// by the library), and as the share of one core the 512 voices take (the goal is under 5 %).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/VoiceMixer.h"

namespace {

constexpr int Rate = 44100;
constexpr int Block = 256;
constexpr int Voices = 512;
constexpr int Sounds = 8;
constexpr TFrame SoundFrames = 2 * Rate;  // two seconds each, longer than most drum hits

void BM_MixVoices(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  // Eight different sounds of noise, so voices read different memory as they would in a kit.
  std::mt19937 random(42);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<std::vector<float>> sounds(Sounds);
  for (auto& sound : sounds) {
    sound.resize(static_cast<std::size_t>(SoundFrames * channels));
    for (float& v : sound) v = noise(random);
  }

  TVoiceMixer mixer(2);
  std::vector<float> out(2 * Block);
  // Voice i plays sound i % 8 from a staggered point, so voices end and restart at different
  // blocks, as hits of a song do; ended voices are restarted at once to keep 512 sounding.
  auto start = [&](int voice, TFrame at) {
    const auto& sound = sounds[static_cast<std::size_t>(voice % Sounds)];
    const TFrame skip = (voice * 997) % (SoundFrames / 2);
    mixer.Start(voice, sound.data() + skip * channels, SoundFrames - skip, channels, 0.01f, at);
  };
  for (int voice = 0; voice < Voices; ++voice) start(voice, 0);

  int restarted = 0;
  for (auto _ : state) {
    mixer.Mix(out.data(), Block);
    benchmark::DoNotOptimize(out.data());
    restarted = 0;
    for (int voice = 0; voice < Voices; ++voice)
      if (mixer.HasEnded(voice)) {
        start(voice, mixer.MixedFrames());
        ++restarted;
      }
  }
  // Every voice sounded through every block: it was either still on or ended inside it.
  if (mixer.ActiveVoices() + restarted != Voices) state.SkipWithError("voices fell silent");

  const double blocks = static_cast<double>(state.iterations());
  state.counters["voice_frames_per_s"] =
      benchmark::Counter(blocks * Block * Voices, benchmark::Counter::kIsRate);
  state.counters["realtime_voices"] =
      benchmark::Counter(blocks * Block * Voices / Rate, benchmark::Counter::kIsRate);
  // Seconds of one core per second of sound, printed as a time: 50ms would be the 5 % goal.
  state.counters["cpu_per_audio_second"] = benchmark::Counter(
      blocks * Block / Rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixVoices)->ArgName("sample_channels")->Arg(2)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
