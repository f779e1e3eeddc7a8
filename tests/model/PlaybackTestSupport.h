#pragma once

// Helpers for playback tests: they read the timing the clocks produce (the due time handed with
// every hit) and wait for events with condition variables, never with fixed sleeps.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "audio/DrumInstrument.h"
#include "model/HitObserver.h"
#include "model/Song.h"

// Generous: only a hung clock comes near it, even under a sanitizer on a loaded machine.
inline constexpr std::chrono::seconds PlaybackTimeout{20};

struct TRecordedHit {
  const TDrumInstrument* Instrument;
  int Velocity;
  TClockTime Due;
};

// Records every hit the clocks play, for as long as it lives.
class THitRecorder : public THitObserver {
 public:
  THitRecorder() { THitObserver::Install(this); }
  ~THitRecorder() override { THitObserver::Install(nullptr); }

  void HitPlayed(const TDrumInstrument& instrument, int velocity, TClockTime due) override {
    {
      std::lock_guard lock(Mutex);
      Hits.push_back({&instrument, velocity, due});
    }
    Changed.notify_all();
  }

  // False when fewer than `count` hits arrived in time.
  bool WaitForCount(std::size_t count) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, PlaybackTimeout, [&] { return Hits.size() >= count; });
  }
  std::vector<TRecordedHit> Recorded() {
    std::lock_guard lock(Mutex);
    return Hits;
  }
  std::vector<int> Velocities() {
    std::vector<int> result;
    for (const TRecordedHit& hit : Recorded()) result.push_back(hit.Velocity);
    return result;
  }
  void Reset() {
    std::lock_guard lock(Mutex);
    Hits.clear();
  }

 private:
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<TRecordedHit> Hits;
};

// Events as short texts in the order they were raised, from any thread.
class TEventLog {
 public:
  void Add(const std::string& event) {
    {
      std::lock_guard lock(Mutex);
      Events.push_back(event);
    }
    Changed.notify_all();
  }
  // False when no event equal to `event` arrived in time.
  bool WaitFor(const std::string& event) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, PlaybackTimeout, [&] {
      for (const std::string& e : Events)
        if (e == event) return true;
      return false;
    });
  }
  bool WaitForCount(std::size_t count) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, PlaybackTimeout, [&] { return Events.size() >= count; });
  }
  std::vector<std::string> All() {
    std::lock_guard lock(Mutex);
    return Events;
  }
  void Reset() {
    std::lock_guard lock(Mutex);
    Events.clear();
  }

 private:
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<std::string> Events;
};

// Logs "step N" (OnStep with the position about to sound) and "finished" for a pattern, and
// "start", "seq N" and "stop" for the song.
inline void LogPatternEvents(TDrumPattern& pattern, TEventLog& log) {
  pattern.OnStep.Set(
      [&log](TDrumPattern& p) { log.Add("step " + std::to_string(static_cast<int>(p.Position))); });
}
inline void LogSongEvents(TSong& song, TEventLog& log) {
  song.OnPlaybackStart.Set([&log](TSong&) { log.Add("start"); });
  song.OnPlaybackStop.Set([&log](TSong&) { log.Add("stop"); });
  song.OnSequencePositionChange.Set(
      [&log](TSong& s) { log.Add("seq " + std::to_string(static_cast<int>(s.SequencePosition))); });
}

// Milliseconds from `from` to `to`, exactly: due times lie on a whole-millisecond grid.
inline double MsBetween(TClockTime from, TClockTime to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Tempo for a wanted clock period with sixteenth steps (BeatType 16): 15000 / period.
// 500 -> 30 ms, 100 -> 150 ms, 150 -> 100 ms, 24 -> 625 ms.

// A song of `patterns` patterns of `steps` steps (Beats 1 x StepsPerBeat `steps`), each with one
// track playing its own instrument, a single hit on every step whose velocity names the
// pattern and the step: 10 x (pattern + 1) + step.
inline void BuildSong(TSong& song, int patterns, int steps, int tempo) {
  for (int p = 0; p < patterns; ++p) {
    song.AddPattern();
    song.AddInstrument();
    TDrumPattern& pattern = *song.Patterns[p];
    pattern.SetBeats(1);
    pattern.SetStepsPerBeat(steps);
    pattern.SetTempo(tempo);
    pattern.AddTrack(0);
    pattern.Tracks[0]->Instrument = song.Instruments[p];
    for (int s = 0; s < steps; ++s) pattern.SetTrackSingleHit(0, s, 10 * (p + 1) + s);
  }
}
