/*
 * Scans the song's instruments for the note and remembers, per note, whether its missing
 * instrument was already reported.
 */
#include "model/MidiNoteRouter.h"

#include "model/Song.h"

TMidiNoteRouter::TRoute TMidiNoteRouter::Route(const TSong& song, int note) {
  TRoute route;
  // Note 0 and out-of-range values get an empty route and no message.
  if (note < 1 || note > 127) return route;
  for (int i = 0; i < song.Instruments.Count(); ++i) {
    if (song.Instruments[i]->MIDINote == note) {
      route.Instrument = song.Instruments[i];
      return route;
    }
  }
  // A note is marked once and never cleared, so each missing note is reported only once per
  // router.
  if (!Told.test(static_cast<std::size_t>(note))) {
    Told.set(static_cast<std::size_t>(note));
    route.Message = "No instrument on note " + std::to_string(note);
  }
  return route;
}
