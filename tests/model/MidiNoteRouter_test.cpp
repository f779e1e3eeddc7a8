/*
 * Checks that routing a note picks the first instrument in song order that has that note. It also
 * checks that an unmatched note is reported only the first time one router sees it, and that note
 * 0 is never reported.
 */
#include "model/MidiNoteRouter.h"

#include <gtest/gtest.h>

#include "model/Song.h"

namespace {

TEST(MidiNoteRouterTest, TheFirstInstrumentWithTheNotePlaysAndAMissingNoteIsToldOnce) {
  TSong song;
  for (int i = 0; i < 3; ++i) song.AddInstrument();
  song.Instruments[0]->SetMIDINote(42);
  song.Instruments[1]->SetMIDINote(36);
  song.Instruments[2]->SetMIDINote(36);  // a second kick: the first one plays

  struct TCase {
    int Note;
    const TDrumInstrument* Instrument;
    const char* Message;
  };
  const TCase cases[] = {
      {36, song.Instruments[1], ""},
      {42, song.Instruments[0], ""},
      {38, nullptr, "No instrument on note 38"},
      {38, nullptr, ""},  // told already
      {40, nullptr, "No instrument on note 40"},
      {0, nullptr, ""},  // "no instrument" is no note to tell about
  };
  // One router serves all cases, so its memory of notes already reported carries from row to row;
  // this is why the second 38 gives an empty message.
  TMidiNoteRouter router;
  for (const TCase& c : cases) {
    const TMidiNoteRouter::TRoute route = router.Route(song, c.Note);
    EXPECT_EQ(route.Instrument, c.Instrument) << c.Note;
    EXPECT_EQ(route.Message, c.Message) << c.Note;
  }
}

}  // namespace
