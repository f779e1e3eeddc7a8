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
//
// With the sound on JACK too (our own client), two more: the same song with the kick sounding,
// each kick's note-on against the frame its sound reaches the speakers (its onset on our port
// plus the port's playback latency); and pads struck every 30 ms or so through our MIDI input,
// anywhere in their cycles, each sound's onset against the note's own frame (one period for
// every note when there is no jitter). Each also reports the
// figures of the notes no overrun of the server came near ("clear_"): an overrun skips frames
// between a note's scheduling and its sound, which is the machine's doing, not ours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "BusyCore.h"
#include "JackAudioRecorder.h"
#include "JackMidiRecorder.h"
#include "JackMidiSender.h"
#include "audio/DrumInstrument.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"
#include "midi/MidiSystem.h"
#include "model/HitObserver.h"
#include "model/PadPlayer.h"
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

// Median, 99th percentile and maximum of `values` as counters.
void ReportSpread(benchmark::State& state, std::vector<double> values,
                  const std::string& prefix = "") {
  std::sort(values.begin(), values.end());
  auto at = [&](double q) {
    return values.empty() ? -1.0 : values[static_cast<std::size_t>(q * (values.size() - 1))];
  };
  state.counters[prefix + "min_frames"] = at(0.0);
  state.counters[prefix + "median_frames"] = at(0.5);
  state.counters[prefix + "p99_frames"] = at(0.99);
  state.counters[prefix + "max_frames"] = at(1.0);
}

// Whether the server overran between a note's scheduling (the clock's lead and the latency, a
// generous 200 ms) and a period after its sound: such a note may be off by the frames the
// server skipped, which says nothing of our timing.
bool NearAnOverrun(const std::vector<std::int64_t>& overruns, std::int64_t frame, int rate) {
  const std::int64_t before = rate / 5;
  return std::any_of(overruns.begin(), overruns.end(),
                     [&](std::int64_t at) { return at >= frame - before && at <= frame + 512; });
}

// Our sound through our own JACK client, with the first instrument sounding a sample whose
// onset is exact. False (the benchmark skipped) when that cannot be had.
bool OpenJackSound(benchmark::State& state, TSong& song, int rate, std::string& samplePath) {
  const bool opened = TAudioEngine::Instance().Init("jack:system");
  samplePath = (std::filesystem::temp_directory_path() /
                ("bench-block-" + std::to_string(::getpid()) + ".wav"))
                   .string();
  std::string whyNot = !opened ? "no JACK output opened"
                       : TAudioEngine::Instance().SampleRate() != rate
                           ? "the JACK output is not at the server's rate"
                           : "";
  if (whyNot.empty() && (TJackAudioRecorder::WriteSample(samplePath, rate).empty() ||
                         song.Instruments[0]->LoadSample(0, samplePath, &whyNot) != 0))
    whyNot = "the sample did not load: " + whyNot;
  if (whyNot.empty()) return true;
  TAudioEngine::Instance().Free();
  state.SkipWithError(whyNot.c_str());
  return false;
}

void BM_MidiWithJackSound(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    const std::string name = "bench-" + std::to_string(::getpid());
    TJackMidiRecorder module(name + "-module");
    TJackAudioRecorder speaker(name + "-speaker");
    if (!module.Ok() || !speaker.Ok()) {
      state.SkipWithError("no JACK server");
      return;
    }
    TSong song;
    BuildSong(song);  // the kick (the first instrument) sounds; the others only send
    std::string samplePath;
    if (!OpenJackSound(state, song, module.Rate(), samplePath)) return;
    if (!speaker.ListenTo("ruxbeat") || !TMidiOut::Instance().Open(module.PortName(), 10).empty()) {
      state.SkipWithError("cannot connect the outputs");
      return;
    }
    song.SetLooped(true);
    const int overrunsBefore = module.Xruns();
    {
      TBusyCore busy;
      song.PlayPattern(0, false);
      std::this_thread::sleep_for(seconds);
      song.Stop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int overruns = module.Xruns() - overrunsBefore;
    const std::int64_t latency = speaker.SourceLatency();  // while our port is there
    TMidiOut::Instance().Close();
    song.Instruments.Clear();
    TAudioEngine::Instance().Free();
    std::filesystem::remove(samplePath);

    std::vector<std::int64_t> kicks;
    for (const auto& e : module.Events())
      if ((e.Bytes[0] & 0xF0) == 0x90 && e.Bytes[1] == 36) kicks.push_back(e.Frame);
    const std::vector<std::int64_t> onsets = speaker.Onsets();
    // Pairs each onset with the nearest kick: a kick lost to an overrun does not shift the rest.
    const std::vector<std::int64_t> overrunFrames = speaker.XrunFrames();
    std::vector<double> errors;
    std::vector<double> clear;  // of the notes no overrun came near
    for (const std::int64_t onset : onsets) {
      const std::int64_t heard = onset + latency;
      const auto next = std::lower_bound(kicks.begin(), kicks.end(), heard);
      std::int64_t best = INT64_MAX;
      if (next != kicks.end()) best = *next - heard;
      if (next != kicks.begin()) best = std::min(best, heard - *std::prev(next));
      if (best == INT64_MAX) continue;
      errors.push_back(static_cast<double>(best));
      if (!NearAnOverrun(overrunFrames, onset, module.Rate()))
        clear.push_back(static_cast<double>(best));
    }
    state.counters["kicks"] = static_cast<double>(kicks.size());
    state.counters["sounds"] = static_cast<double>(onsets.size());
    ReportSpread(state, errors);
    ReportSpread(state, clear, "clear_");
    state.counters["clear_notes"] = static_cast<double>(clear.size());
    state.counters["overruns"] = overruns;
  }
}

void BM_PadToSound(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    const std::string name = "bench-" + std::to_string(::getpid());
    TJackMidiSender pads(name + "-pads");
    TJackAudioRecorder speaker(name + "-speaker");
    if (!pads.Ok() || !speaker.Ok()) {
      state.SkipWithError("no JACK server");
      return;
    }
    TSong song;
    BuildSong(song);
    std::string samplePath;
    if (!OpenJackSound(state, song, speaker.Rate(), samplePath)) return;
    // As the window plays a note from the input: on the input's own thread.
    TPadPlayer player;
    player.Update(song);
    std::string whyNot;
    const auto input = OpenMidiInput(
        pads.PortName(), [&](const TMidiNoteIn& note) { player.Play(note); }, whyNot);
    if (!input || !speaker.ListenTo("ruxbeat")) {
      state.SkipWithError("cannot connect the pads");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int overrunsBefore = pads.Xruns();
    std::vector<std::int64_t> sent;
    std::vector<double> delays;
    std::vector<std::int64_t> heardAt;
    {
      TBusyCore busy;
      const auto end = TClock::now() + seconds;
      for (std::uint32_t strike = 0; TClock::now() < end; ++strike) {
        const std::size_t heard = speaker.Onsets().size();
        // Anywhere in its cycle, as a player strikes.
        if (!pads.Send({{0x99, 36, 100}},
                       (strike * 97) % static_cast<std::uint32_t>(speaker.Period())))
          break;
        const auto giveUp = TClock::now() + std::chrono::seconds(1);
        while ((!pads.Sent() || speaker.Onsets().size() == heard) && TClock::now() < giveUp)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<std::int64_t> onsets = speaker.Onsets();
        if (onsets.size() > heard) {
          delays.push_back(static_cast<double>(onsets[heard] - pads.SentFrame()));
          heardAt.push_back(onsets[heard]);
        }
        sent.push_back(pads.SentFrame());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
    }
    const int overruns = pads.Xruns() - overrunsBefore;
    song.Instruments.Clear();
    TAudioEngine::Instance().Free();
    std::filesystem::remove(samplePath);
    state.counters["strikes"] = static_cast<double>(sent.size());
    state.counters["unheard"] = static_cast<double>(sent.size() - delays.size());
    state.counters["period"] = speaker.Period();
    ReportSpread(state, delays);
    const std::vector<std::int64_t> overrunFrames = speaker.XrunFrames();
    std::vector<double> clear;
    for (std::size_t i = 0; i < delays.size(); ++i)
      if (!NearAnOverrun(overrunFrames, heardAt[i], speaker.Rate())) clear.push_back(delays[i]);
    ReportSpread(state, clear, "clear_");
    state.counters["clear_strikes"] = static_cast<double>(clear.size());
    state.counters["overruns"] = overruns;
  }
}

}  // namespace

BENCHMARK(BM_MidiWithJackSound)
    ->Arg(60)
    ->Arg(600)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_PadToSound)->Arg(60)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MidiOutputTiming)
    ->Arg(60)
    ->Arg(600)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
