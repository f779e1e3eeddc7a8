#pragma once

#include <atomic>

#include "engine/AudioTypes.h"

// A click on every beat of a playing pattern, an accented one on the bar's first: scheduled on
// the step clock's time line (a step's due moment, like the pattern's own hits), so it lands
// exactly with them. The two clicks are built in code and loaded into the engine once; the audio
// callback mixes them as voices of those prebuilt buffers, so a click costs it no allocation.
//
// Only the live step clock clicks: exports render the song's hits without it, so a click never
// reaches a file.
//
// Threads: Step is called on the clock's thread; SetOn and On from any thread.
class TMetronome {
 public:
  TMetronome() = default;
  ~TMetronome();
  TMetronome(const TMetronome&) = delete;
  TMetronome& operator=(const TMetronome&) = delete;

  // Loads the clicks into the engine (for its current output); again after the output changed.
  // False when the engine refused them.
  bool Load();

  void SetOn(bool on) { IsOn.store(on, std::memory_order_relaxed); }
  bool On() const { return IsOn.load(std::memory_order_relaxed); }

  // Which click a step gets in a pattern of `stepsPerBeat` steps per beat.
  enum class TClick { None, Beat, Accent };
  static TClick ClickFor(int step, int stepsPerBeat);

  // A step is due at `due`: clicks when it starts a beat and the metronome is on, or `force`d (a
  // count-in). What it clicked.
  TClick Step(int step, int stepsPerBeat, TClockTime due, bool force = false) const;

 private:
  void Free();
  std::atomic<bool> IsOn{false};
  std::atomic<TSampleHandle> BeatSample{0};
  std::atomic<TSampleHandle> AccentSample{0};
};
