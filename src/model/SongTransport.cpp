// The song's transport: play the sequence or one pattern, loop, stop, and move through the
// sequence entries as their patterns finish.
//
// Threads: starts and stops come from the user-interface thread; the sequence advance, the
// natural end and the stop after a single pattern run inside a finishing tick on the timer
// thread (or, for a first tick, on the thread that started the clock). Event handlers may call
// Stop from anywhere.
//
// How they are kept apart. TransportMutex guards the transport flags and is held only for a few
// instructions, never while a clock is stopped or an event is raised: stopping a clock waits
// for its running tick, and that tick may be inside AdvanceSequence asking for this very mutex.
// Instead, an advance or a stop in progress registers its thread in TransportWork, and every
// start or stop on another thread first waits for that work to finish (an advance may be
// starting the next pattern's clock; a stop may still be taking clocks down). The timer thread
// never waits for another thread's work: that work may be waiting for the tick the timer thread
// is running. It needs not wait either: a stop or advance that finds the transport stopping
// does nothing, and one that finds it stopped has nothing to do.
//
// Stop marks the transport Stopping (so an advance does nothing more), takes the clocks down
// with no lock held, and only then clears Playing, so editing stays refused until no clock of
// the song runs.
#include <algorithm>

#include "audio/PeriodicTimer.h"
#include "engine/AudioEngine.h"
#include "midi/MidiOut.h"
#include "model/Song.h"

void TSong::WaitForTransport(std::unique_lock<std::mutex>& lock) {
  if (TPeriodicTimer::InTimerCallback()) return;
  const std::thread::id self = std::this_thread::get_id();
  TransportIdle.wait(lock, [this, self] {
    return std::all_of(TransportWork.begin(), TransportWork.end(),
                       [self](std::thread::id id) { return id == self; });
  });
}

void TSong::BeginTransportWork() {
  TransportWork.push_back(std::this_thread::get_id());
}

void TSong::EndTransportWork() {
  std::lock_guard lock(TransportMutex);
  const auto it = std::find(TransportWork.begin(), TransportWork.end(), std::this_thread::get_id());
  if (it != TransportWork.end()) TransportWork.erase(it);
  // Notified under the lock: once a waiter sees the work done it may destroy the song.
  TransportIdle.notify_all();
}

void TSong::PlaySong(bool resume) {
  {
    std::unique_lock lock(TransportMutex);
    WaitForTransport(lock);
    if (SequenceLength <= 0 || Playing) return;
    Playing = true;
    SongMode = true;
  }
  DoPlaybackStart();
  {
    std::lock_guard lock(TransportMutex);
    if (!Active()) return;  // a handler of OnPlaybackStart stopped playback
  }
  int position = SequencePosition;
  // A resume from SequenceLength (accepted by SetSequencePosition) starts over at entry 0.
  if (!resume || position < 0 || position > SequenceLength - 1) position = 0;
  SequencePosition = position;
  DoSequencePositionChange();
  // A resumed song restarts the current entry at its first step and first pass.
  StartEntry(position);
}

void TSong::StartEntry(int index) {
  {
    std::lock_guard lock(TransportMutex);
    if (!Active()) return;  // stopped meanwhile, by a handler or another thread
  }
  const SequenceEntry entry = Sequence[index];
  if (entry.PatternIndex < 0 || entry.PatternIndex > PatternCount() - 1) {
    // Nothing could ever finish this entry; end the song instead of hanging in it.
    Stop();
    return;
  }
  TDrumPattern& pattern = *Patterns[entry.PatternIndex];
  pattern.OnFinished.Set([this](TDrumPattern&) { AdvanceSequence(); });
  // A negative count (only a damaged file holds one) plays endlessly, like 0; passing -1 on
  // would keep whatever target the pattern had last.
  pattern.StartClock(std::max(entry.Repeats, 0), false);
}

void TSong::PlayPattern(int index, bool resume) {
  {
    std::unique_lock lock(TransportMutex);
    WaitForTransport(lock);
    if (Playing || index < 0 || index > PatternCount() - 1) return;
    Playing = true;
    SongMode = false;
    PlayedPattern = index;
  }
  DoPlaybackStart();
  TDrumPattern& pattern = *Patterns[index];
  pattern.OnFinished.Clear();
  {
    std::lock_guard lock(TransportMutex);
    if (!Active()) return;  // a handler of OnPlaybackStart stopped playback
  }
  if (Looped) {
    pattern.StartClock(0, resume);
  } else {
    pattern.OnFinished.Set([this](TDrumPattern&) { PatternDone(); });
    pattern.StartClock(1, resume);
  }
}

void TSong::Stop() {
  bool songMode = false;
  int played = 0;
  {
    std::unique_lock lock(TransportMutex);
    WaitForTransport(lock);
    if (!Playing || Stopping) return;
    Stopping = true;
    songMode = SongMode;
    played = PlayedPattern;
    BeginTransportWork();
  }
  if (songMode) {
    for (const auto& pattern : Patterns) {
      pattern->OnFinished.Clear();
      pattern->StopClock();
    }
  } else if (played >= 0 && played < PatternCount()) {
    Patterns[played]->StopClock();
  }
  // No clock plays any more: a module on the MIDI output ends its notes where our sound of the
  // last hits scheduled would begin, after them.
  TMidiOut::Instance().AllNotesOff(TAudioEngine::Instance().OutputTime(TClock::now()));
  {
    std::lock_guard lock(TransportMutex);
    Playing = false;
    SongMode = false;
    Stopping = false;
  }
  DoPlaybackStop();
  EndTransportWork();
}

void TSong::AdvanceSequence() {
  int position = 0;
  {
    std::lock_guard lock(TransportMutex);
    if (InAdvance || !Active() || !SongMode) return;
    InAdvance = true;
    BeginTransportWork();
    position = SequencePosition;
  }
  if (position >= 0 && position < SequenceLength) {
    const int index = Sequence[position].PatternIndex;
    if (index >= 0 && index < PatternCount()) {
      Patterns[index]->OnFinished.Clear();
      Patterns[index]->StopClock();  // from inside its own finishing tick: does not wait
    }
  }
  if (position < SequenceLength - 1) {
    SequencePosition = position + 1;
    DoSequencePositionChange();
    // Started inside the finishing tick, so its first step takes that tick's time slot.
    StartEntry(position + 1);
  } else {
    SequencePosition = 0;
    DoSequencePositionChange();
    if (Looped) {
      StartEntry(0);
    } else {
      Stop();
    }
  }
  InAdvance = false;
  EndTransportWork();
}

void TSong::PatternDone() {
  Stop();
}
