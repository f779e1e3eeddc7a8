// Timing of the MIDI output on a real JACK server, end to end: a looped pattern of steps and
// tuplets plays through the clocks and instruments (sound on the null output) for the length
// given as the argument in seconds, while a spinning thread keeps another core busy; a JACK
// client of our own records every note with its frame. Each note-on is compared with its ideal
// frame: the first note's frame + (its hit's due time - the first hit's) x the rate.
//
// Needs a running JACK server (JACK_DEFAULT_SERVER names it): bench/run-midi-bench.sh starts a
// private one and runs it; without a server the benchmark reports an error. Arguments: one
// minute, and the ten-minute song.
// Reported: median, 99th percentile and maximum error in frames, notes missing, and the server's
// overruns during the run (each one skips frames for every client).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "BusyCore.h"
#include "JackMidiRecorder.h"
#include "audio/DrumInstrument.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"
#include "model/HitObserver.h"
#include "model/Song.h"

namespace {

// The due time of every hit of an instrument with a MIDI note.
class TDueTimes : public THitObserver {
 public:
  TDueTimes() { THitObserver::Install(this); }
  ~TDueTimes() override { THitObserver::Install(nullptr); }
  void HitPlayed(const TDrumInstrument& instrument, int, TClockTime due) override {
    if (instrument.MIDINote == 0) return;
    std::lock_guard lock(Mutex);
    Due.push_back(due);
  }
  std::vector<TClockTime> Taken() {
    std::lock_guard lock(Mutex);
    return Due;
  }

 private:
  std::mutex Mutex;
  std::vector<TClockTime> Due;
};

// Kick and snare on steps, hi-hats on every step, a tuplet of three and one of five: step
// period 125 ms (120 bpm sixteenths), tuplet periods 42 and 50 ms.
void BuildSong(TSong& song) {
  for (int i = 0; i < 3; ++i) song.AddInstrument();
  song.Instruments[0]->SetMIDINote(36);
  song.Instruments[1]->SetMIDINote(38);
  song.Instruments[2]->SetMIDINote(42);
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.SetBeats(4);
  pattern.SetStepsPerBeat(4);
  pattern.SetTempo(120);
  for (int t = 0; t < 3; ++t) {
    pattern.AddTrack(t);
    pattern.Tracks[t]->Instrument = song.Instruments[t];
  }
  for (int step = 0; step < 16; step += 4) pattern.SetTrackSingleHit(0, step, 110);
  pattern.SetTrackSingleHit(1, 4, 100);
  pattern.SetTrackSingleHit(1, 12, 100);
  pattern.SetTrackTuplet(1, 14, 3, 1, {60, 70, 80});
  for (int step = 0; step < 16; ++step) {
    if (step != 9 && step != 10) pattern.SetTrackSingleHit(2, step, 50 + 4 * step);
  }
  pattern.SetTrackTuplet(2, 9, 5, 2, {40, 50, 60, 70, 80});
}

void BM_MidiOutputTiming(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    TJackMidiRecorder recorder("bench-recorder-" + std::to_string(::getpid()));
    if (!recorder.Ok()) {
      state.SkipWithError("no JACK server");
      return;
    }
    TAudioEngine& engine = TAudioEngine::Instance();
    if (!engine.Init("null") || !TMidiOut::Instance().Open(recorder.PortName(), 10).empty()) {
      state.SkipWithError("cannot open the outputs");
      return;
    }
    TSong song;
    BuildSong(song);
    song.SetLooped(true);
    TDueTimes dues;
    const int overrunsBefore = recorder.Xruns();
    {
      TBusyCore busy;
      song.PlayPattern(0, false);
      std::this_thread::sleep_for(seconds);
      song.Stop();
    }
    TMidiOut::Instance().Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.Free();

    std::vector<std::int64_t> ons;
    for (const auto& e : recorder.Events())
      if ((e.Bytes[0] & 0xF0) == 0x90) ons.push_back(e.Frame);
    std::sort(ons.begin(), ons.end());
    const std::vector<TClockTime> due = dues.Taken();
    const std::size_t n = std::min(ons.size(), due.size());
    std::vector<double> errors;
    for (std::size_t i = 0; i < n; ++i) {
      const double ideal =
          static_cast<double>(ons.front()) +
          std::chrono::duration<double>(due[i] - due.front()).count() * recorder.Rate();
      errors.push_back(std::abs(static_cast<double>(ons[i]) - ideal));
    }
    std::sort(errors.begin(), errors.end());
    auto at = [&](double q) {
      return errors.empty() ? -1.0 : errors[static_cast<std::size_t>(q * (errors.size() - 1))];
    };
    state.counters["notes"] = static_cast<double>(ons.size());
    state.counters["missing"] = static_cast<double>(due.size()) - static_cast<double>(n);
    state.counters["median_frames"] = at(0.5);
    state.counters["p99_frames"] = at(0.99);
    state.counters["max_frames"] = at(1.0);
    state.counters["overruns"] = recorder.Xruns() - overrunsBefore;
  }
}

}  // namespace

BENCHMARK(BM_MidiOutputTiming)
    ->Arg(60)
    ->Arg(600)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
