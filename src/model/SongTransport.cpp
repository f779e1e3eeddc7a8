// The song's transport. Only stopping exists so far (clearing the song must silence it);
// playing the song or a pattern comes with real-time playback.
#include "model/Song.h"

void TSong::PlaySong(bool resume) {
  // Not implemented yet: arrives with real-time playback.
  (void)resume;
}

void TSong::PlayPattern(int index, bool resume) {
  // Not implemented yet: arrives with real-time playback.
  (void)index;
  (void)resume;
}

void TSong::Stop() {
  if (!Playing) return;
  if (SongMode) {
    for (const auto& pattern : Patterns) {
      pattern->OnFinished.Clear();
      pattern->StopClock();
    }
    Playing = false;
    SongMode = false;
  } else {
    const int played = PlayedPattern;
    if (played >= 0 && played < PatternCount()) Patterns[played]->StopClock();
    Playing = false;
  }
  DoPlaybackStop();
}

void TSong::AdvanceSequence() {
  // Not implemented yet: arrives with real-time playback.
}

void TSong::PatternDone() {
  // Not implemented yet: arrives with real-time playback.
}
