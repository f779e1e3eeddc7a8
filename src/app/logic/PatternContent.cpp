/*
 * Moves a pattern's contents out to plain values and back. Each track's instrument pointer becomes
 * an index into the song's instrument list on the way out and a pointer again on the way in.
 */
#include "app/logic/PatternContent.h"

#include "model/DrumPattern.h"
#include "model/Song.h"

TPatternContent TPatternContent::Take(const TSong& song, const TDrumPattern& pattern) {
  TPatternContent content;
  content.Name = pattern.Name;
  content.Tempo = pattern.Tempo;
  content.Beats = pattern.Beats;
  content.BeatType = pattern.BeatType;
  content.StepsPerBeat = pattern.StepsPerBeat;
  for (int t = 0; t < pattern.TrackCount; ++t) {
    content.Instruments.push_back(song.Instruments.IndexOf(pattern.Tracks[t]->Instrument));
  }
  content.Hits = TPatternHitsCommand::Take(pattern);
  return content;
}

void TPatternContent::PutInto(TSong& song, TDrumPattern& pattern) const {
  pattern.Name = Name;
  pattern.SetTempo(Tempo);
  pattern.SetBeatType(BeatType);
  pattern.SetBeats(Beats);
  pattern.SetStepsPerBeat(StepsPerBeat);
  // The tracks are rebuilt after the metre setters, and the hits are restored last. Restore puts
  // nothing back when the track count or a step count no longer matches the snapshot.
  pattern.DeleteAllTracks();
  for (std::size_t t = 0; t < Instruments.size(); ++t) {
    pattern.AddTrack(pattern.TrackCount);
    // AddTrack may refuse; the copy then stops with the tracks made so far and no hits at all.
    if (pattern.TrackCount != static_cast<int>(t) + 1) return;
    const int instrument = Instruments[t];
    // An index outside the instrument list, such as -1, leaves the track without an instrument.
    pattern.Tracks[t]->Instrument = instrument >= 0 && instrument < song.InstrumentCount()
                                        ? song.Instruments[instrument]
                                        : nullptr;
  }
  TPatternHitsCommand::Restore(pattern, Hits);
}
