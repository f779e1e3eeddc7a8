// Timing of real-time playback, end to end: a two-minute song through the clocks, the
// instruments and an output, then every onset in the recording compared with its ideal place on
// the millisecond grid.
//
// BM_PlaybackTiming plays into the capture device. BM_PlaybackTimingRealOutput plays through
// PortAudio's default output into a PulseAudio null sink and records the sink's monitor with
// `parecord` (scripts/start-pulse.sh starts such a server; without one it is skipped). Where a
// frame lands in that recording is known only up to the path's latency, so the latency is
// taken as the median offset of all onsets from their ideal frames and the error of each onset
// is its distance from that. Argument 0: playback starts the moment the output has opened;
// 1: three seconds later.
//
// The song has a hit on every step (a click whose first frame is a lone spike, so a threshold
// finds each onset to the frame), tuplets, entries of different tempos (step periods with
// rounding: 125, 161, 62, 38 and 390 ms), and one tempo change during play. The tempo change
// is made from a timer callback due at a chosen millisecond, so its restart has a known place
// on the grid. While the song plays, a spinning thread keeps another core busy.
//
// Ideal onset of an event m milliseconds after the first step: the frame of the first step (the
// engine's own time-to-frame mapping, output latency included) + m x 44.1, rounded. Reported:
// median, 99th percentile and maximum error in frames, onsets missing and extra. Goals: on the
// capture device a maximum error of 1 frame (the rounding of the two conversions); on the real
// output a 99th percentile of 2 frames and a maximum of 11 (0.25 ms), from the first onset.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BusyCore.h"
#include "SinkRecorder.h"
#include "audio/DrumInstrument.h"
#include "audio/PeriodicTimer.h"
#include "engine/AudioEngine.h"
#include "engine/SampleData.h"
#include "engine/SampleDecoder.h"
#include "engine/WavWriter.h"
#include "model/HitObserver.h"
#include "model/Song.h"

namespace fs = std::filesystem;

namespace {

constexpr int Rate = 44100;
constexpr float Spike = 0.8f;
constexpr float Threshold = 0.4f;

struct TPatternPlan {
  int Tempo;
  int BeatType;
  int Steps;
  // Tuplets: step, hits, length in steps.
  std::vector<std::array<int, 3>> Tuplets;
};

const std::vector<TPatternPlan> Plans = {
    {120, 16, 16, {{2, 3, 1}, {5, 5, 2}, {12, 2, 1}}},  // 125 ms
    {93, 16, 12, {{3, 4, 1}, {8, 3, 2}}},               // 161.29 -> 161 ms
    {240, 16, 16, {{0, 9, 1}, {6, 2, 1}, {9, 7, 3}}},   // 62.5 -> 62 ms
    {400, 16, 8, {{4, 3, 1}}},                          // 37.5 -> 38 ms
    {77, 8, 6, {{1, 2, 1}, {3, 6, 2}}},                 // 389.6 -> 390 ms
    {150, 16, 16, {{7, 3, 1}}},                         // 100 ms, changed to tempo 173 in play
};
// Pattern index and repeats; about two minutes.
const std::vector<std::pair<int, int>> Sequence = {{0, 8}, {1, 6},  {2, 10}, {3, 12},
                                                   {4, 4}, {5, 20}, {0, 6},  {2, 8},
                                                   {1, 5}, {3, 10}, {4, 3},  {0, 4}};
constexpr int ChangedPattern = 5;
constexpr int ChangedEntry = 5;
constexpr int NewTempo = 173;  // 86.7 -> 87 ms

// The due time of the first hit, which is the first step's.
class TFirstDue : public THitObserver {
 public:
  TFirstDue() { THitObserver::Install(this); }
  ~TFirstDue() override { THitObserver::Install(nullptr); }
  void HitPlayed(const TDrumInstrument&, int, TClockTime due) override {
    if (!Seen.exchange(true)) Due = due;
  }
  std::atomic<bool> Seen{false};
  TClockTime Due{};
};

// Milliseconds after the first step of every onset the clocks should produce, following the
// playback rules: integer step periods, tuplet periods from them, the next entry in the finishing
// slot of the previous one, and a restart at `changeMs` (-1: none) that plays the next step at
// once and cuts the changed pattern's sounding tuplet.
std::vector<long long> IdealOnsets(const TSong& song, long long changeMs) {
  struct TOnset {
    long long Ms;
    int Entry;
    bool TupletTail;
  };
  std::vector<TOnset> onsets;
  std::vector<int> periods;
  for (const auto& pattern : song.Patterns) periods.push_back(pattern->ClockPeriod());
  bool changed = changeMs < 0;
  long long t = 0;
  for (int e = 0; e < song.SequenceLength; ++e) {
    const int p = song.Sequence[e].PatternIndex;
    const TDrumPattern& pattern = *song.Patterns[p];
    const int steps = pattern.StepCount();
    const int ticks = song.Sequence[e].Repeats * steps + 1;  // + the finishing tick
    for (int i = 0; i < ticks; ++i) {
      if (!changed && e == ChangedEntry && t > changeMs) {
        std::erase_if(onsets, [&](const TOnset& o) {
          return o.Entry == e && o.TupletTail && o.Ms > changeMs;
        });
        t = changeMs;
        periods[p] = TDrumPattern::ClockPeriodFor(NewTempo, pattern.BeatType);
        changed = true;
      }
      if (i == ticks - 1) break;  // the next entry starts in this slot
      const TDrumHit* hit = pattern.Tracks[0]->Hits[i % steps].get();
      if (hit && hit->TupletStart == -1) {
        const int tuplet = TDrumTrack::TupletPeriod(periods[p], hit->PatternLength, hit->NumHits);
        const int count = hit->IsTuplet() ? hit->NumHits : 1;
        for (int k = 0; k < count; ++k) onsets.push_back({t + k * tuplet, e, k > 0});
      }
      t += periods[p];
    }
  }
  std::vector<long long> result;
  for (const TOnset& o : onsets) result.push_back(o.Ms);
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

// Milliseconds from the first step to the start of `entry`, without any tempo change.
long long EntryStartMs(const TSong& song, int entry) {
  long long t = 0;
  for (int e = 0; e < entry; ++e) {
    const TDrumPattern& pattern = *song.Patterns[song.Sequence[e].PatternIndex];
    t += static_cast<long long>(song.Sequence[e].Repeats) * pattern.StepCount() *
         pattern.ClockPeriod();
  }
  return t;
}

void BuildSong(TSong& song, const std::string& click) {
  song.AddInstrument();
  TDrumInstrument& instrument = *song.Instruments[0];
  instrument.LoadSample(0, click);  // picked at random among one: the velocity sets the gain
  for (const TPatternPlan& plan : Plans) {
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns.Last();
    pattern.SetBeats(1);
    pattern.SetStepsPerBeat(plan.Steps);
    pattern.SetTempo(plan.Tempo);
    pattern.SetBeatType(plan.BeatType);
    pattern.AddTrack(0);
    pattern.Tracks[0]->Instrument = &instrument;
    for (int s = 0; s < plan.Steps; ++s) pattern.SetTrackSingleHit(0, s, 127);
    TVelocities full;
    full.fill(127);
    for (const auto& [step, hits, length] : plan.Tuplets)
      pattern.SetTrackTuplet(0, step, hits, length, full);
  }
  for (const auto& [pattern, repeats] : Sequence)
    song.InsertSequenceEntry(song.SequenceLength, pattern, repeats);
}

std::vector<long long> DetectOnsets(const TSampleData& data) {
  std::vector<long long> onsets;
  bool above = false;
  for (TFrame f = 0; f < data.Frames(); ++f) {
    const bool now =
        std::abs(data.Samples[static_cast<std::size_t>(f * data.Channels)]) >= Threshold;
    if (now && !above) onsets.push_back(f);
    above = now;
  }
  return onsets;
}

// Writes the click every hit plays: a lone spike, then silence.
bool WriteClick(const std::string& path) {
  std::vector<float> frames(64, 0.0f);
  frames[0] = Spike;
  TWavWriter writer;
  return writer.Open(path, Rate, 1, TSampleFormat::Float32) &&
         writer.Write(frames.data(), static_cast<TFrame>(frames.size())) && writer.Close();
}

struct TPlayed {
  std::vector<long long> IdealMs;  // after the first step
  TFrame FirstFrame = 0;           // the first step's frame by the engine's own mapping
  TAudioEngine::TClockReport Clock;
};

// Plays the song through the open output with another core busy, until it ends and has rung
// out.
TPlayed PlayTheSong(const std::string& click) {
  TAudioEngine& engine = TAudioEngine::Instance();
  TPlayed played;
  TSong song;
  BuildSong(song, click);
  // Half a step into the changed entry's third pass, away from every other tick.
  const TDrumPattern& changedPattern = *song.Patterns[ChangedPattern];
  const long long changeMs = EntryStartMs(song, ChangedEntry) +
                             (2LL * changedPattern.StepCount() + 5) * changedPattern.ClockPeriod() +
                             changedPattern.ClockPeriod() / 2 + 3;
  played.IdealMs = IdealOnsets(song, changeMs);

  std::mutex mutex;
  std::condition_variable stopped;
  bool done = false;
  song.OnPlaybackStop.Set([&](TSong&) {
    std::lock_guard lock(mutex);
    done = true;
    stopped.notify_all();
  });

  TBusyCore busy;
  TFirstDue first;
  song.PlaySong(false);
  played.FirstFrame = engine.FrameForTime(first.Due);
  // The tempo change, from a callback due exactly changeMs after the first step.
  std::atomic<bool> changedOnce{false};
  TPeriodicTimer changer([&](TClockTime) {
    if (changedOnce.exchange(true)) return;
    song.Patterns[ChangedPattern]->SetTempo(NewTempo);
  });
  changer.Start(static_cast<int>(changeMs), first.Due);
  {
    std::unique_lock lock(mutex);
    stopped.wait(lock, [&] { return done; });
  }
  changer.Stop();
  song.Stop();
  // The last hits sound one output latency after their due time.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  played.Clock = engine.OutputClockReport();
  return played;
}

// Each ideal onset (a frame of the engine's output) takes the nearest detected one within
// 3 ms of it plus `offset`; the rest are extra. Returns the offsets found, one per ideal onset
// matched, and counts the missing and extra ones.
std::vector<long long> MatchOnsets(const std::vector<long long>& ideal, TFrame firstFrame,
                                   long long offset, const std::vector<long long>& found,
                                   int& missing, long long& extra) {
  std::vector<long long> offsets;
  std::vector<bool> used(found.size(), false);
  missing = 0;
  for (long long ms : ideal) {
    const long long expected =
        firstFrame + offset + std::llround(static_cast<double>(ms) * Rate / 1000);
    const auto it = std::lower_bound(found.begin(), found.end(), expected);
    long long best = -1;
    for (auto c : {it, it == found.begin() ? it : it - 1}) {
      if (c == found.end()) continue;
      if (best < 0 || std::llabs(*c - expected) < std::llabs(found[best] - expected))
        best = c - found.begin();
    }
    if (best < 0 || std::llabs(found[best] - expected) > 3 * Rate / 1000) {
      ++missing;
      continue;
    }
    used[best] = true;
    offsets.push_back(found[best] - (expected - offset));
  }
  extra = std::count(used.begin(), used.end(), false);
  return offsets;
}

void Report(benchmark::State& state, const std::vector<long long>& ideal,
            std::vector<double> errors, int missing, long long extra) {
  std::sort(errors.begin(), errors.end());
  const auto at = [&](double q) {
    return errors.empty() ? -1.0 : errors[static_cast<std::size_t>(q * (errors.size() - 1))];
  };
  state.counters["onsets"] = static_cast<double>(ideal.size());
  state.counters["missing"] = missing;
  state.counters["extra"] = static_cast<double>(extra);
  state.counters["median_frames"] = at(0.5);
  state.counters["p99_frames"] = at(0.99);
  state.counters["max_frames"] = at(1.0);
  state.counters["song_s"] = static_cast<double>(ideal.empty() ? 0 : ideal.back()) / 1000;
}

std::shared_ptr<const TSampleData> ReadRecording(benchmark::State& state, const std::string& path) {
  TSampleDecoder decoder(Rate, 2);
  std::shared_ptr<const TSampleData> data = decoder.Decode(path);
  if (!data) state.SkipWithError(("cannot read the recording: " + decoder.ErrorText()).c_str());
  return data;
}

void BM_PlaybackTiming(benchmark::State& state) {
  const fs::path folder =
      fs::temp_directory_path() / ("ruxbeat-playback-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string click = (folder / "click.wav").string();
  const std::string capture = (folder / "capture.wav").string();
  if (!WriteClick(click)) {
    state.SkipWithError("cannot write the click sample");
    return;
  }

  for (auto _ : state) {
    TAudioEngine& engine = TAudioEngine::Instance();
    if (!engine.Init("capture:" + capture, Rate)) {
      state.SkipWithError("cannot open the capture device");
      return;
    }
    const TPlayed played = PlayTheSong(click);
    engine.Free();

    const auto data = ReadRecording(state, capture);
    if (!data) return;
    int missing = 0;
    long long extra = 0;
    // The capture holds the engine's frames themselves: no latency to take away.
    const std::vector<long long> offsets =
        MatchOnsets(played.IdealMs, played.FirstFrame, 0, DetectOnsets(*data), missing, extra);
    std::vector<double> errors;
    for (long long o : offsets) errors.push_back(static_cast<double>(std::llabs(o)));
    Report(state, played.IdealMs, errors, missing, extra);
  }
  fs::remove_all(folder);
}

void BM_PlaybackTimingRealOutput(benchmark::State& state) {
  if (std::system("pactl info >/dev/null 2>&1") != 0) {
    state.SkipWithError("no PulseAudio server (source scripts/start-pulse.sh)");
    return;
  }
  const bool startAtOnce = state.range(0) == 0;
  const fs::path folder =
      fs::temp_directory_path() / ("ruxbeat-playback-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string click = (folder / "click.wav").string();
  const std::string recording = (folder / "recording.wav").string();
  if (!WriteClick(click)) {
    state.SkipWithError("cannot write the click sample");
    return;
  }

  for (auto _ : state) {
    TPlayed played;
    {
      TRecorder recorder(recording);
      if (!WaitForSize(recording, 44100)) {
        state.SkipWithError("parecord records nothing");
        return;
      }
      TAudioEngine& engine = TAudioEngine::Instance();
      if (!engine.Init("", Rate)) {
        state.SkipWithError("cannot open the default output");
        return;
      }
      if (!startAtOnce) std::this_thread::sleep_for(std::chrono::seconds(3));
      played = PlayTheSong(click);
      engine.Free();
      // Give the server time to pass the last blocks on.
      WaitForSize(recording, SizeOf(recording) + 52920);
    }

    const auto data = ReadRecording(state, recording);
    if (!data) return;
    const std::vector<long long> found = DetectOnsets(*data);
    if (found.empty()) {
      state.SkipWithError("the recording holds no onset");
      return;
    }
    // A first guess of the latency from the first onset, which is the first hit's; then the
    // median of every matched onset's offset.
    int missing = 0;
    long long extra = 0;
    const long long guess = found.front() - played.FirstFrame;
    std::vector<long long> offsets =
        MatchOnsets(played.IdealMs, played.FirstFrame, guess, found, missing, extra);
    std::vector<long long> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const long long latency = sorted.empty() ? guess : sorted[sorted.size() / 2];
    offsets = MatchOnsets(played.IdealMs, played.FirstFrame, latency, found, missing, extra);
    std::vector<double> errors;
    for (long long o : offsets) errors.push_back(static_cast<double>(std::llabs(o - latency)));
    Report(state, played.IdealMs, errors, missing, extra);
    state.counters["first_error_frames"] =
        offsets.empty() ? -1.0 : static_cast<double>(offsets.front() - latency);
    state.counters["drift_ppm"] = played.Clock.DriftPpm;
    state.counters["correction_ppm"] = played.Clock.CorrectionPpm;
    state.counters["jumps"] = played.Clock.Jumps;
    state.counters["underruns"] = played.Clock.Underruns;
  }
  fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_PlaybackTiming)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PlaybackTimingRealOutput)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
