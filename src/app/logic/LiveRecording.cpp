/*
 * Runs one recording pass at a time. Begin starts the time line and a TRecordPass for a pattern.
 * Note places each incoming hit through both and refreshes the grid. End pushes a non-empty pass
 * as a TRecordPassCommand, and Abandon drops the pass. Tick runs on the clock thread, feeding the
 * recorded pattern's steps to the time line and every step to the metronome. RecordedPattern is
 * atomic because Tick reads it while the interface thread sets and clears it.
 */
#include "app/logic/LiveRecording.h"

#include <chrono>

#include "app/logic/MainFormLogic.h"
#include "app/logic/RecordPassCommand.h"
#include "audio/Metronome.h"
#include "model/Song.h"

TLiveRecording::TLiveRecording(TMainFormLogic& logic, TMetronome& metronome)
    : Logic(logic), Click(metronome) {}

TLiveRecording::~TLiveRecording() {
  // Destruction drops any running pass without adding an undo step.
  Abandon();
}

void TLiveRecording::Begin(int patternIndex, bool countIn) {
  // A pass already running is ended and kept for undo before the new one starts.
  End();
  TSong& song = Logic.Song();
  if (patternIndex < 0 || patternIndex >= song.PatternCount()) return;
  TimeLine.Start(countIn);
  Pass.emplace(patternIndex);
  ToldNoFreeTrack = false;
  // Tick feeds the time line only once this is set, after it has been started.
  RecordedPattern = song.Patterns[patternIndex];
}

std::string TLiveRecording::Note(const TDrumInstrument& instrument, int velocity,
                                 TClockTime heard) {
  if (!Pass) return {};
  const std::optional<TLiveRecorder::TPlacement> at = TimeLine.Place(heard, {});
  // A note the time line cannot place is dropped without a message.
  if (!at) return {};
  TSong& song = Logic.Song();
  const TRecordPass::TResult result = Pass->Place(song, instrument, at->Step, at->Offset, velocity);
  // The missing-track message is returned once per pass; later ones return an empty string.
  if (result == TRecordPass::TResult::NoFreeTrack) {
    if (ToldNoFreeTrack) return {};
    ToldNoFreeTrack = true;
    return "No free track for " + instrument.Name;
  }
  if (result != TRecordPass::TResult::Refused) Logic.RefreshViews(TSongCommand::PatternGrid);
  return {};
}

void TLiveRecording::End() {
  if (!Pass) return;
  // Cleared first, so Tick stops feeding the time line before the pass is moved out and finished.
  RecordedPattern = nullptr;
  TRecordPass pass = std::move(*Pass);
  Pass.reset();
  pass.Finish(Logic.Song());
  if (!pass.Empty()) Logic.Push(new TRecordPassCommand(Logic, std::move(pass)));
}

void TLiveRecording::Abandon() {
  RecordedPattern = nullptr;
  Pass.reset();
}

void TLiveRecording::Tick(const TDrumPattern& pattern, int step, TClockTime due) {
  bool countingIn = false;
  // Only the recorded pattern's ticks reach the time line; its ClockPeriod in milliseconds is
  // converted to the clock's duration.
  if (&pattern == RecordedPattern.load()) {
    TimeLine.StepDue(step, due,
                     std::chrono::duration_cast<TClock::duration>(
                         std::chrono::milliseconds(pattern.ClockPeriod())),
                     pattern.StepCount());
    countingIn = TimeLine.CountingIn(due);
  }
  // Every pattern's steps reach the metronome; countingIn is true only for the recorded pattern
  // during its count-in.
  Click.Step(step, pattern.StepsPerBeat, due, countingIn);
}
