/*
 * Adds or deletes one track of a song pattern as an undo step: Apply runs Insert for an add and
 * Remove for a delete, and Revert runs the other. For a delete, Remove saves the track's
 * instrument index and hits before the track goes, and Insert puts them back when the deletion is
 * undone.
 */
#include "app/grid/TrackCommand.h"

#include "model/DrumPattern.h"
#include "model/Song.h"

TTrackCommand::TTrackCommand(TMainFormLogic& logic, TKind kind, int patternIndex, int track)
    : TSongCommand(
          logic, kind == TKind::Add ? QStringLiteral("Add track") : QStringLiteral("Delete track"),
          PatternGrid),
      Kind(kind),
      PatternIndex(patternIndex),
      Track(track) {}

void TTrackCommand::Apply(TSong& song) {
  // Only the first Apply may mark the command as changing nothing; a later redo that is refused
  // does not.
  const bool first = !Done;
  Done = true;
  // The model refuses a 17th track, a track that is not there and any change while playing.
  const bool changed = Kind == TKind::Add ? Insert(song) : Remove(song);
  if (first && !changed) SetNothingChanged();
}

void TTrackCommand::Revert(TSong& song) {
  if (Kind == TKind::Add)
    Remove(song);
  else
    Insert(song);
}

bool TTrackCommand::Insert(TSong& song) {
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) return false;
  TDrumPattern& pattern = *song.Patterns[PatternIndex];
  const int before = pattern.TrackCount;
  pattern.AddTrack(Track);
  // A refused add shows only as an unchanged track count.
  if (pattern.TrackCount == before) return false;
  if (Kind == TKind::Delete) {
    // Taking a deletion back: the track as it was.
    TDrumTrack& track = *pattern.Tracks[Track];
    // The instrument is found again by its saved index; an index no longer in the song leaves the
    // track without one.
    track.Instrument = InstrumentIndex >= 0 && InstrumentIndex < song.InstrumentCount()
                           ? song.Instruments[InstrumentIndex]
                           : nullptr;
    TPatternHitsCommand::TSnapshot snapshot;
    snapshot.TrackCount = pattern.TrackCount;
    snapshot.Tracks.push_back(Hits);
    TPatternHitsCommand::Restore(pattern, snapshot);
  }
  return true;
}

bool TTrackCommand::Remove(TSong& song) {
  if (PatternIndex < 0 || PatternIndex >= song.PatternCount()) return false;
  TDrumPattern& pattern = *song.Patterns[PatternIndex];
  // Checked before anything is saved, so a refused delete keeps the state an earlier one saved.
  if (Track < 0 || Track >= pattern.TrackCount || pattern.IsPlaying()) return false;
  if (Kind == TKind::Delete) {
    const TDrumTrack& track = *pattern.Tracks[Track];
    InstrumentIndex = track.Instrument ? song.Instruments.IndexOf(track.Instrument) : -1;
    // Taken before DeleteTrack, while the track is still in the pattern.
    Hits = TPatternHitsCommand::Take(pattern).Tracks[Track];
  }
  const int before = pattern.TrackCount;
  pattern.DeleteTrack(Track);
  return pattern.TrackCount != before;
}
