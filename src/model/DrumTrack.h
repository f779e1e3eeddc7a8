#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/DrumInstrument.h"
#include "audio/PeriodicTimer.h"
#include "audio/Persistent.h"
#include "engine/AudioTypes.h"
#include "model/DrumHit.h"

class TDrumPattern;

// One row of a pattern: up to 256 step slots played by one instrument. The track owns its hits
// and keeps the tuplet layout valid through every operation:
// - slots at StepCount and above are empty;
// - a head at step h spanning L steps has continuation slots h+1 .. h+L-1 (TupletStart = h),
//   all below StepCount;
// - every continuation slot belongs to such a head; tuplets never overlap anything.
// Operations answer 0 when done and -1 when refused; a refusal changes nothing.
//
// Hits are edited on the user-interface thread while the pattern's step clock reads them on the
// timer thread: every hit operation below, and the step clock while it reads one step, holds
// the track's hit lock. The tuplet clock copies what it needs from the head when it starts, so
// its ticks read no hits and take no hit lock; that lets ClearStep wait for a running tuplet
// tick while it holds the hit lock.
class TDrumTrack : public TPersistent {
 public:
  static constexpr int MaxSteps = 256;

  int StepCount = 0;

  // Tuplet clock: runs while one of this track's tuplets sounds. The flags are read and
  // written from the timer thread as well.
  std::unique_ptr<TPeriodicTimer> TupletTimer;
  std::atomic<bool> TupletPlaying{false};
  std::atomic<bool> InTupletTick{false};
  int TupletHitIndex = 0;  // the sub-hit the next tuplet tick plays
  int TupletStep = 0;      // the head being played

  TDrumInstrument* Instrument = nullptr;  // not owned; the song owns its instruments
  std::array<std::unique_ptr<TDrumHit>, MaxSteps> Hits;

  TDrumTrack() = default;
  ~TDrumTrack() override;
  TDrumTrack(const TDrumTrack&) = delete;
  TDrumTrack& operator=(const TDrumTrack&) = delete;

  std::string ClassName() const override { return "TDrumTrack"; }

  // Removes whatever covers `step`; any slot of a tuplet removes the whole tuplet.
  int ClearStep(int step);
  // A single hit; velocity 0 leaves the step empty.
  int SetSingleHit(int step, int velocity);
  // A tuplet of 2..9 hits whose head is at `step`, spanning 1..8 steps. Whatever it covers is
  // removed whole first. A velocity outside 0..127 is stored as 0.
  int SetTuplet(int step, int numHits, int patternLength, const TVelocities& velocities);
  // Places a copy of a template hit (a tuplet or a single hit).
  int SetHit(int step, const TDrumHit& hit);
  // Growing adds empty steps; shrinking removes whole every tuplet that reaches past the end.
  int SetStepCount(int count);
  // Removes every hit; StepCount and Instrument stay.
  void ClearHits();
  // Hold this while changing the Velocities of a hit in place during playback.
  std::unique_lock<std::mutex> LockHits() { return std::unique_lock(HitMutex); }

  // Tuplet clock (real-time playback). StartTuplet plays the tuplet whose head is at `step`:
  // sub-hit 0 at once (due now, or inside a timer tick at that tick's due time), the others one
  // tuplet period apart. It is dropped while an earlier tuplet of the track still sounds.
  void StartTuplet(int step, int tempo, int beatType);
  // Returns once no tuplet tick of this track runs on another thread.
  void StopTuplet();
  void TupletTick();

  // Milliseconds between tuplet hits: the clock period x patternLength / numHits, rounded to
  // the nearest whole millisecond, halves to even (125 ms, 1 step, 3 hits: 42 ms).
  static int TupletPeriod(int clockPeriod, int patternLength, int numHits);

 private:
  friend class TDrumPattern;  // its step clock reads hits under HitMutex and starts tuplets

  void FreeSlots(int first, int last);
  int ClearStepLocked(int step);
  int SetSingleHitLocked(int step, int velocity);
  int SetTupletLocked(int step, int numHits, int patternLength, const TVelocities& velocities);
  // With HitMutex held. `due` is when sub-hit 0 sounds; the timer keeps that grid.
  void StartTupletLocked(int step, int tempo, int beatType, TClockTime due);
  void TupletTickAt(TClockTime due);

  std::mutex HitMutex;

  // Guards TupletPlaying, TupletTimer and the tick bookkeeping; never held while waiting.
  std::mutex TupletMutex;
  std::condition_variable TupletTickDone;
  std::thread::id TupletTickThread;
  // What the running tuplet plays, copied from its head when it starts.
  int TupletNumHits = 0;
  TVelocities TupletVelocities{};
};
