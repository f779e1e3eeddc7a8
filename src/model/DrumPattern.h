#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/PeriodicTimer.h"
#include "audio/Persistent.h"
#include "model/DrumTrack.h"
#include "model/NotifyEvent.h"

// One bar-like unit of music: up to 16 tracks of StepCount() steps each, with its own tempo and
// metre, and the step clock that plays it. All its tracks always have its StepCount().
// Settings ignore an out-of-range value; track operations refuse silently.
class TDrumPattern : public TPersistent {
 public:
  static constexpr int MaxTracks = 16;
  static constexpr int MinTempo = 1;
  static constexpr int MaxTempo = 500;
  static constexpr int MaxBeats = 16;
  static constexpr int MaxStepsPerBeat = 16;

  std::string Name = "New Drum Pattern";
  int TrackCount = 0;
  // Tempo and BeatType are read by the step clock, which the song may start on the timer
  // thread while the user interface changes them.
  std::atomic<int> Tempo{120};  // beats per minute
  int Beats = 4;
  std::atomic<int> BeatType{16};  // 1, 2, 4, 8 or 16: a step lasts 4 / BeatType of a beat
  int StepsPerBeat = 4;

  // Step clock. The flags and counters are written by the timer thread while the user
  // interface reads them.
  std::unique_ptr<TPeriodicTimer> Timer;
  std::atomic<bool> Playing{false};
  std::atomic<bool> InTick{false};
  std::atomic<int> Position{0};       // the step played next; the editor's play cursor
  std::atomic<int> RepeatsToPlay{0};  // 0 = endless
  std::atomic<int> RepeatsPlayed{0};
  std::atomic<bool> Finished{false};

  TNotifyEvent<TDrumPattern> OnStep;
  TNotifyEvent<TDrumPattern> OnFinished;
  // Raised on the clock's thread by every tick that plays a step, before its hits, with the
  // step and the moment it is due (its hits sound at that moment plus the output latency): the
  // step grid for what must keep it (a metronome, a live recording's time line). The handler
  // must not block.
  TNotifyEvent<TDrumPattern, int, TClockTime> OnTick;

  std::array<std::unique_ptr<TDrumTrack>, MaxTracks> Tracks;  // 0 .. TrackCount-1 in use

  TDrumPattern() = default;
  ~TDrumPattern() override;
  TDrumPattern(const TDrumPattern&) = delete;
  TDrumPattern& operator=(const TDrumPattern&) = delete;

  std::string ClassName() const override { return "TDrumPattern"; }

  int StepCount() const { return Beats * StepsPerBeat; }
  // Milliseconds per step, unrounded.
  double StepDuration() const;
  // The step clock's period: StepDuration rounded to whole milliseconds, halves to even
  // (tempo 240 with sixteenth steps: 62.5 -> 62 ms).
  int ClockPeriod() const { return ClockPeriodFor(Tempo, BeatType); }
  static int ClockPeriodFor(int tempo, int beatType);
  // Seconds for one pass, in single precision.
  float Duration() const;
  // The step clock or any track's tuplet clock runs.
  bool IsPlaying() const;

  // 1..500 and 1/2/4/8/16; while playing the clock restarts at Position with the new period.
  void SetTempo(int tempo);
  void SetBeatType(int beatType);
  // 1..16 each; ignored while playing. Hits keep their steps; Position is clamped to the new
  // last step (raising OnStep) when the pattern shrinks past it.
  void SetBeats(int beats);
  void SetStepsPerBeat(int stepsPerBeat);
  // 0 .. StepCount()-1; raises OnStep when Position changes.
  void SetPosition(int step);

  // Inserts an empty track at 0..TrackCount; the tracks' contents below it move down one row.
  void AddTrack(int index);
  // Adds an empty track for `instrument` below the others, also while the step clock runs (a
  // live recording); the clock plays it from its next step. The new track's index, or -1 when
  // the pattern has MaxTracks.
  int AppendTrackWhilePlaying(TDrumInstrument* instrument);
  // Removes the track at 0..TrackCount-1; the contents below it move up one row.
  void DeleteTrack(int index);
  void DeleteAllTracks();
  void ClearAllHits();
  // -1 for a track outside 0..TrackCount-1; otherwise 0, whatever the track answered.
  int SetTrackSingleHit(int track, int step, int velocity);
  int SetTrackTuplet(int track, int step, int numHits, int patternLength,
                     const TVelocities& velocities);
  // Sounds the track's instrument once (previewing); -1 when the track has none.
  int PlayTrackInstrument(int track, int velocity);

  // Step clock (real-time playback). StartClock plays the step at once (due now, or inside a
  // timer tick at that tick's due time) and then one step per period on that grid.
  void StartClock(int repeats, bool resume);
  // Stops the step clock and every tuplet clock of the pattern. Returns once no tick of the
  // pattern runs on another thread; true when this call stopped a running clock.
  bool StopClock();
  void ClockTick();
  // Plays one track at one step: -1 when there is no instrument or no hit there, else 0.
  int PlayStep(int track, int step);

 protected:
  virtual void DoStep();
  virtual void DoFinished();

 private:
  bool ValidTrack(int track) const { return track >= 0 && track < TrackCount; }
  // One tick of the run `generation`, its hits due at `due`.
  void Tick(TClockTime due, std::uint64_t generation);
  void EndTick();
  bool IsRun(std::uint64_t generation);
  int PlayStepAt(int track, int step, TClockTime due);
  void ResizeTracks(int oldStepCount);
  void MoveTrackContents(int from, int to);

  // Guards Playing, Timer and the tick bookkeeping below; never held while waiting or while
  // calling out, so ticks, stops and event handlers on any thread cannot deadlock on it.
  std::mutex ClockMutex;
  std::condition_variable TickDone;
  // One entry per tick in progress, naming its thread. A finishing tick stays here until its
  // OnFinished handler returns, after InTick is already down.
  std::vector<std::thread::id> TickThreads;
  std::uint64_t ClockGeneration = 0;  // one per start: a tick of an older run plays nothing
  // Held by a tick while it walks the tracks, and by AppendTrackWhilePlaying while it grows
  // TrackCount: the only change to the track list that may meet a running tick.
  std::mutex TrackListMutex;
};
