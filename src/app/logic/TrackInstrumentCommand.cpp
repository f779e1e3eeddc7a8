/*
 * Sets which of the song's instruments one track of a pattern plays. Pattern, track and
 * instruments are stored as indices, so each redo and undo looks them up in the current song. The
 * first Apply checks and records the old instrument; later calls only set it again.
 */
#include "app/logic/TrackInstrumentCommand.h"

#include "model/DrumPattern.h"
#include "model/Song.h"

TTrackInstrumentCommand::TTrackInstrumentCommand(TMainFormLogic& logic, int patternIndex, int track,
                                                 int instrumentIndex)
    : TSongCommand(logic, "Select instrument", PatternGrid),
      PatternIndex(patternIndex),
      Track(track),
      NewInstrument(instrumentIndex) {}

void TTrackInstrumentCommand::Apply(TSong& song) {
  if (Done) {
    Set(song, NewInstrument);
    return;
  }
  Done = true;
  // Checked only on the first Apply; a refused edit is marked obsolete, so it is never redone.
  if (song.Playing || PatternIndex < 0 || PatternIndex >= song.PatternCount() ||
      NewInstrument < 0 || NewInstrument >= song.InstrumentCount() || Track < 0 ||
      Track >= song.Patterns[PatternIndex]->TrackCount) {
    SetNothingChanged();
    return;
  }
  const TDrumInstrument* old = song.Patterns[PatternIndex]->Tracks[Track]->Instrument;
  // A track with no instrument records -1, which Revert turns back into no instrument through Set.
  OldInstrument = old ? song.Instruments.IndexOf(old) : -1;
  if (OldInstrument == NewInstrument) {
    SetNothingChanged();
    return;
  }
  Set(song, NewInstrument);
}

void TTrackInstrumentCommand::Revert(TSong& song) {
  Set(song, OldInstrument);
}

void TTrackInstrumentCommand::Set(TSong& song, int instrumentIndex) {
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) return;
  TDrumPattern& pattern = *song.Patterns[PatternIndex];
  if (Track < 0 || Track >= pattern.TrackCount) return;
  // Any index outside the song's instruments, such as -1, leaves the track with no instrument.
  pattern.Tracks[Track]->Instrument =
      instrumentIndex >= 0 && instrumentIndex < song.InstrumentCount()
          ? song.Instruments[instrumentIndex]
          : nullptr;
}
