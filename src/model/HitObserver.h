#pragma once

#include "engine/AudioTypes.h"

class TDrumInstrument;

// Sees every hit the playback clocks hand to an instrument: which instrument, the velocity, and
// the moment the hit is due (the sound starts at that moment plus the output's constant
// latency). Tests and timing tools read the clocks' timing through it instead of listening to
// the output. It is told of a hit whether or not the instrument can sound it.
//
// One observer per process. It is called on the thread of the tick, must not block, and may be
// installed or removed only while no clock runs.
class THitObserver {
 public:
  virtual ~THitObserver() = default;
  virtual void HitPlayed(const TDrumInstrument& instrument, int velocity, TClockTime due) = 0;

  // nullptr removes the observer.
  static void Install(THitObserver* observer);
  static void Notify(const TDrumInstrument& instrument, int velocity, TClockTime due);
};
