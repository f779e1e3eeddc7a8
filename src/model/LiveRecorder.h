#pragma once

#include <mutex>
#include <optional>

#include "engine/AudioTypes.h"
#include "midi/MidiInputPort.h"

// Where a note played along with a looped pattern belongs: the nearest step of the pattern as
// the player heard it.
//
// The time line is the step clock's own: every tick reports the step it plays and the moment it
// is due (TDrumPattern::OnTick); its hits reach the speaker the output latency later. A note that
// arrives at moment A was played to what sounded at A, so it belongs where a hit due at
// A - latency would be. Steps lie `period` apart on that line, so one reported step places any
// note before or after it, across as many passes as it takes: the position wraps around the
// pattern's length, and a note in the last half-step of a pass lands on step 0.
//
// Count-in: with one, the first pass after the recording began is counted in (the metronome
// clicks it) and notes heard in it are not placed; the first note placed is one that rounds to
// step 0 of the second pass.
//
// Threads: StepDue comes from the clock's thread, Start from one other (the user interface's);
// Line, Place and CountingIn may be called from any thread. The time line is guarded by a lock
// held for a few instructions.
class TLiveRecorder {
 public:
  struct TPlacement {
    int Step = 0;         // 0 .. stepCount-1
    double Offset = 0.0;  // where the note was heard, in steps from Step: -0.5 .. 0.5
  };

  // The time line as the clock last reported it.
  struct TLine {
    TClockTime Due{};  // when Step was due
    int Step = 0;
    TClock::duration Period{};
    int StepCount = 0;
  };
  std::optional<TLine> Line() const;

  // A new recording pass: forgets the time line. `countIn`: the pass starts with a counted-in
  // pass of the pattern (see above).
  void Start(bool countIn);
  // The clock plays `step` of a pattern of `stepCount` steps, `period` apart; it is due at `due`.
  void StepDue(int step, TClockTime due, TClock::duration period, int stepCount);

  // Where a note arriving at `arrived` belongs, heard `latency` after its hit was due. None while
  // the clock has reported no step yet, and for a note heard during the count-in.
  std::optional<TPlacement> Place(TClockTime arrived, TClock::duration latency) const;
  // The step due at `due` belongs to the count-in (the metronome clicks it).
  bool CountingIn(TClockTime due) const;

  // When a hit was due that sounded as `note` was struck to it: the moment on the step clock's
  // line that Place takes with no latency. On a JACK output, from the server's frame the note
  // came in at, through the very mapping that put the hits on frames: a server that stalls
  // delays hits and notes alike, and placing stays where it was. Elsewhere, its arrival less
  // the output's latency.
  static TClockTime HeardAt(const TMidiNoteIn& note);

  // The nearest step on a line where `step` is due at `due`, steps `period` apart, the pattern
  // `stepCount` steps long: the arithmetic of Place, for a moment on the clock's own line.
  static TPlacement Nearest(TClockTime heard, TClockTime due, int step, TClock::duration period,
                            int stepCount);

 private:
  mutable std::mutex Mutex;
  std::optional<TLine> Current;
  bool CountIn = false;
  // With a count-in: notes heard before this moment are not placed; unset until the clock
  // plays the pass's first step 0.
  std::optional<TClockTime> PlacingFrom;
};
