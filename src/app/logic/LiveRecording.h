#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "engine/AudioTypes.h"
#include "model/LiveRecorder.h"
#include "model/RecordPass.h"

class TDrumInstrument;
class TDrumPattern;
class TMainFormLogic;
class TMetronome;

// Recording notes from the MIDI input into the pattern that plays looped, and the metronome's
// clicks: what the record and metronome toggles of the transport bar drive.
//
// A pass runs from Begin to End. Each note is placed at once (the pattern plays it from its next
// pass) by a TRecordPass; End puts the whole pass on the undo stack as one step. A note for an
// instrument with no track when the pattern has no free track is told once per pass.
//
// Threads: Tick is called by the step clocks on their thread (see TDrumPattern::OnTick); it
// never blocks beyond the recorder's short lock. Everything else is the user interface's.
class TLiveRecording {
 public:
  TLiveRecording(TMainFormLogic& logic, TMetronome& metronome);
  ~TLiveRecording();
  TLiveRecording(const TLiveRecording&) = delete;
  TLiveRecording& operator=(const TLiveRecording&) = delete;

  bool Recording() const { return Pass.has_value(); }
  // Starts a pass into pattern `patternIndex`; `countIn`: its first pass is counted in.
  void Begin(int patternIndex, bool countIn);
  // A note-on of `instrument` struck to what a hit due at `heard` sounded (see
  // TLiveRecorder::HeardAt). What to tell in the status bar ("" when nothing).
  std::string Note(const TDrumInstrument& instrument, int velocity, TClockTime heard);
  // Ends the pass and keeps it for undo. Nothing when no pass runs.
  void End();
  // Ends the pass without keeping it for undo (the window closes).
  void Abandon();

  // A step clock's tick: the recorded pattern's ticks are the recording's time line; every
  // pattern's beats click while the metronome is on (and through a count-in).
  void Tick(const TDrumPattern& pattern, int step, TClockTime due);

  const TLiveRecorder& Recorder() const { return TimeLine; }

 private:
  TMainFormLogic& Logic;
  TMetronome& Click;
  TLiveRecorder TimeLine;
  std::optional<TRecordPass> Pass;
  bool ToldNoFreeTrack = false;
  std::atomic<const TDrumPattern*> RecordedPattern{nullptr};
};
