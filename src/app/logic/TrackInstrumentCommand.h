#pragma once

#include "app/logic/SongCommand.h"

// Makes one track of a pattern play the song's instrument `instrumentIndex`. Refused while the
// song plays (the timer thread reads the track's instrument) and for tracks or instruments
// that do not exist.
class TTrackInstrumentCommand : public TSongCommand {
 public:
  TTrackInstrumentCommand(TMainFormLogic& logic, int patternIndex, int track, int instrumentIndex);

 protected:
  void Apply(TSong& song) override;
  void Revert(TSong& song) override;

 private:
  void Set(TSong& song, int instrumentIndex);

  int PatternIndex;
  int Track;
  int NewInstrument;
  int OldInstrument = -1;  // -1: the track had none
  bool Done = false;
};
