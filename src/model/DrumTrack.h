#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "audio/DrumInstrument.h"
#include "audio/PeriodicTimer.h"
#include "audio/Persistent.h"
#include "model/DrumHit.h"

// One row of a pattern: up to 256 step slots played by one instrument. The track owns its hits
// and keeps the tuplet layout valid through every operation:
// - slots at StepCount and above are empty;
// - a head at step h spanning L steps has continuation slots h+1 .. h+L-1 (TupletStart = h),
//   all below StepCount;
// - every continuation slot belongs to such a head; tuplets never overlap anything.
// Operations answer 0 when done and -1 when refused; a refusal changes nothing.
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

  // Tuplet clock (real-time playback).
  void StartTuplet(int step, int tempo, int beatType);
  void StopTuplet();
  void TupletTick();

 private:
  void FreeSlots(int first, int last);
};
