/*
 * Tests of TSong's structure edits (patterns, instruments, sequence entries and the sequence
 * position), its playtimes, clearing, the backup count and playback stop. Each test gets a fresh
 * song from the fixture, whose helpers add numbered patterns and instruments, build sequences, and
 * read the sequence back as entries or as letters. Refused calls are checked by comparing
 * Snapshot(song) before and after, so a rejected edit must leave nothing changed. CheckSong(song)
 * returning "" is the consistency check run after edits that renumber or detach.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "model/Song.h"

namespace {

// "P3": appended rather than "P" + std::to_string(3), about which GCC 12 at -O3 warns falsely
// (-Wrestrict) in the string insert it inlines.
std::string Numbered(std::string prefix, int number) {
  // `prefix` is taken by value, so appending changes only the copy: Numbered("P", 3) gives "P3".
  return prefix.append(std::to_string(number));
}

struct SongFixture : ::testing::Test {
  TSong song;

  // Each new pattern is named after its index, read as PatternCount() - 1 after the add. If the
  // song is already full, AddPattern adds nothing and the existing last pattern is renamed with
  // the same number.
  void AddPatterns(int count) {
    for (int i = 0; i < count; ++i) {
      song.AddPattern();
      song.Patterns.Last()->Name = Numbered("P", song.PatternCount() - 1);
    }
  }
  void AddInstruments(int count) {
    for (int i = 0; i < count; ++i) {
      song.AddInstrument();
      song.Instruments.Last()->Name = Numbered("I", song.InstrumentCount() - 1);
    }
  }
  // Appends one entry per pattern index, with repeats 1, 2, 3, ...
  void Sequence(std::initializer_list<int> patterns) {
    // Repeats come from the length before each append: Sequence({0, 2, 1}) on an empty sequence
    // gives {0,1}, {2,2}, {1,3}.
    for (int p : patterns)
      song.InsertSequenceEntry(song.SequenceLength, p, song.SequenceLength + 1);
  }
  // Only the first SequenceLength slots are copied; slots past the length are left out even though
  // they can be read.
  std::vector<SequenceEntry> Entries() const {
    return {song.Sequence.begin(), song.Sequence.begin() + song.SequenceLength};
  }
  // The sequence as pattern letters: A for pattern 0, B for 1, ...
  std::string Letters() const {
    std::string text;
    // The letters are meaningful only for pattern indexes below 26.
    for (const SequenceEntry& e : Entries()) text += static_cast<char>('A' + e.PatternIndex);
    return text;
  }
};

}  // namespace

TEST_F(SongFixture, NewSongIsEmpty) {
  EXPECT_EQ(song.Name, "New Song");
  EXPECT_EQ(song.NumBackups, 5);
  EXPECT_EQ(song.PatternCount(), 0);
  EXPECT_EQ(song.InstrumentCount(), 0);
  EXPECT_EQ(song.SequenceLength, 0);
  EXPECT_EQ(song.TotalPlaytime(), 0.0f);
  EXPECT_FALSE(song.Playing);
  EXPECT_FALSE(song.Looped);
  EXPECT_EQ(song.FileName, "");
}

// 101 is the limit for both lists; the extra adds change nothing, so the last pattern is still
// "P100" and no tracks or sequence entries were created.
TEST_F(SongFixture, AddingStopsAtOneHundredAndOne) {
  AddPatterns(101);
  AddInstruments(101);
  EXPECT_EQ(song.PatternCount(), 101);
  EXPECT_EQ(song.InstrumentCount(), 101);
  song.AddPattern();
  song.AddInstrument();
  EXPECT_EQ(song.PatternCount(), 101);
  EXPECT_EQ(song.InstrumentCount(), 101);
  EXPECT_EQ(song.Patterns.Last()->Name, "P100");
  EXPECT_EQ(song.Patterns[0]->TrackCount, 0);
  EXPECT_EQ(song.SequenceLength, 0);
}

// Patterns P0..P3 with the sequence 0,2,1,2,3 and repeats 1..5. Deleting pattern 2 drops its
// entries (repeats 2 and 4), shifts index 3 down to 2, and resets the position from 4 to 0.
TEST_F(SongFixture, DeletePatternRemovesItsEntriesAndRenumbers) {
  AddPatterns(4);
  Sequence({0, 2, 1, 2, 3});
  song.SetSequencePosition(4);
  EXPECT_TRUE(song.DeletePattern(2));
  EXPECT_EQ(song.PatternCount(), 3);
  EXPECT_EQ(song.Patterns[2]->Name, "P3");
  EXPECT_EQ(Entries(), (std::vector<SequenceEntry>{{0, 1}, {1, 3}, {2, 5}}));
  EXPECT_EQ(song.SequencePosition, 0);
  EXPECT_EQ(CheckSong(song), "");

  // Deleting index 0 three times removes the remaining patterns together with every entry that
  // named them.
  EXPECT_TRUE(song.DeletePattern(0));
  EXPECT_TRUE(song.DeletePattern(0));
  EXPECT_TRUE(song.DeletePattern(0));
  EXPECT_EQ(song.PatternCount(), 0);
  EXPECT_EQ(song.SequenceLength, 0);
  EXPECT_EQ(CheckSong(song), "");
}

// Sequence A C B C. Inserting at 1 bumps every index of at least 1, giving A D C D. The position,
// 3, is left as it was.
TEST_F(SongFixture, InsertPatternMovesTheEntriesOfLaterPatternsAlong) {
  AddPatterns(3);
  Sequence({0, 2, 1, 2});
  song.SetSequencePosition(3);
  EXPECT_TRUE(song.InsertPattern(1));
  EXPECT_EQ(song.PatternCount(), 4);
  EXPECT_EQ(song.Patterns[1]->Name, "New Drum Pattern");
  EXPECT_EQ(song.Patterns[2]->Name, "P1");
  EXPECT_EQ(Letters(), "ADCD");
  EXPECT_EQ(song.SequencePosition, 3);
  // An index equal to the pattern count appends, and no entry names an index that high.
  EXPECT_TRUE(song.InsertPattern(4));  // at the end: nothing to renumber
  EXPECT_EQ(Letters(), "ADCD");
  EXPECT_EQ(CheckSong(song), "");

  // With 5 patterns, -1 and 6 lie outside 0..count and are refused.
  for (int index : {-1, 6}) {
    EXPECT_FALSE(song.InsertPattern(index)) << index;
  }
  AddPatterns(101 - song.PatternCount());
  EXPECT_FALSE(song.InsertPattern(0));
  EXPECT_EQ(song.PatternCount(), 101);
  EXPECT_EQ(Letters(), "ADCD");
}

// Tracks 0 and 1 of both patterns use instrument 1 and track 2 uses instrument 2. Deleting
// instrument 1 clears those tracks' pointers, but their hits stay.
TEST_F(SongFixture, DeleteInstrumentDetachesItFromEveryTrack) {
  AddInstruments(3);
  AddPatterns(2);
  TDrumInstrument* kept = song.Instruments[2];
  for (int p = 0; p < 2; ++p) {
    TDrumPattern& pattern = *song.Patterns[p];
    for (int t = 0; t < 3; ++t) {
      pattern.AddTrack(t);
      pattern.Tracks[t]->Instrument = song.Instruments[t == 2 ? 2 : 1];
      pattern.SetTrackSingleHit(t, t + p, 100);
    }
  }
  EXPECT_TRUE(song.DeleteInstrument(1));
  ASSERT_EQ(song.InstrumentCount(), 2);
  // The kept instrument is the same object, now at index 1, so tracks that pointed at it stay
  // valid.
  EXPECT_EQ(song.Instruments[1], kept);
  for (int p = 0; p < 2; ++p) {
    const TDrumPattern& pattern = *song.Patterns[p];
    EXPECT_EQ(pattern.Tracks[0]->Instrument, nullptr);
    EXPECT_EQ(pattern.Tracks[1]->Instrument, nullptr);
    EXPECT_EQ(pattern.Tracks[2]->Instrument, kept);
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(pattern.Tracks[t]->Hits[t + p]);
  }
  EXPECT_EQ(CheckSong(song), "");
}

// Accepted indexes run from 0 to the count inclusive. A null instrument, a playing song or a full
// list is refused, and the list is left as it was.
TEST_F(SongFixture, InsertInstrumentPlacesItAndRefusesOutOfRangeFullOrPlaying) {
  AddInstruments(2);
  auto made = [](const char* name) {
    auto instrument = std::make_unique<TDrumInstrument>();
    instrument->Name = name;
    return instrument;
  };
  EXPECT_TRUE(song.InsertInstrument(1, made("Mid")));
  EXPECT_TRUE(song.InsertInstrument(3, made("End")));  // appends
  EXPECT_TRUE(song.InsertInstrument(0, made("Front")));
  std::vector<std::string> names;
  for (const auto& instrument : song.Instruments) names.push_back(instrument->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Front", "I0", "Mid", "I1", "End"}));

  EXPECT_FALSE(song.InsertInstrument(-1, made("X")));
  EXPECT_FALSE(song.InsertInstrument(6, made("X")));
  EXPECT_FALSE(song.InsertInstrument(0, nullptr));
  song.Playing = true;
  EXPECT_FALSE(song.InsertInstrument(0, made("X")));
  song.Playing = false;
  AddInstruments(TSong::MaxInstruments - song.InstrumentCount());
  EXPECT_FALSE(song.InsertInstrument(0, made("X")));
  EXPECT_EQ(song.InstrumentCount(), TSong::MaxInstruments);
  EXPECT_EQ(song.Instruments[0]->Name, "Front");
}

// Trace: {1,4} into the empty sequence; index 1 equals the length, so {2,5} appends; {0,6} goes in
// front; {2,7} goes at 1.
TEST_F(SongFixture, InsertSequenceEntryAppendsInsertsAndStopsAtOneThousand) {
  AddPatterns(3);
  song.InsertSequenceEntry(0, 1, 4);
  song.InsertSequenceEntry(1, 2, 5);  // appends
  song.InsertSequenceEntry(0, 0, 6);  // in front
  song.InsertSequenceEntry(1, 2, 7);
  EXPECT_EQ(Entries(), (std::vector<SequenceEntry>{{0, 6}, {2, 7}, {1, 4}, {2, 5}}));
  song.SetSequencePosition(3);
  // Inserting before the position does not move the position, so it now names a different entry.
  song.InsertSequenceEntry(0, 0, 1);
  EXPECT_EQ(song.SequencePosition, 3);

  while (song.SequenceLength < TSong::MaxSequenceLength) {
    song.InsertSequenceEntry(song.SequenceLength, 1, 1);
  }
  // At MaxSequenceLength, both an append and an insert in front are refused and leave the song
  // exactly as it was.
  const std::string full = Snapshot(song);
  song.InsertSequenceEntry(song.SequenceLength, 1, 1);
  song.InsertSequenceEntry(0, 1, 1);
  EXPECT_EQ(Snapshot(song), full);
  EXPECT_EQ(CheckSong(song), "");
}

TEST_F(SongFixture, DeleteSequenceEntryClosesTheGapAndRewinds) {
  AddPatterns(3);
  Sequence({0});
  song.DeleteSequenceEntry(0);
  EXPECT_EQ(song.SequenceLength, 0);
  EXPECT_EQ(CheckSong(song), "");

  Sequence({0, 1, 2});
  song.SetSequencePosition(2);
  song.DeleteSequenceEntry(1);
  EXPECT_EQ(Entries(), (std::vector<SequenceEntry>{{0, 1}, {2, 3}}));
  // The slot freed by closing the gap is reset to a default entry, not left holding the old last
  // entry.
  EXPECT_EQ(song.Sequence[2], SequenceEntry{});
  EXPECT_EQ(song.SequencePosition, 0);
}

// The entry is taken out and put back so that it ends at index `to`: ABCD moving 0 to 2 gives
// BCAD. Its repeats (10 + pattern index) travel with it, and the position follows it to `to`.
TEST_F(SongFixture, MoveSequenceEntryLandsAtTheTargetIndex) {
  struct {
    int from, to;
    const char* result;
  } const cases[] = {{0, 2, "BCAD"}, {3, 1, "ADBC"}, {0, 3, "BCDA"},
                     {3, 0, "DABC"}, {1, 2, "ACBD"}, {2, 1, "ACBD"}};
  for (const auto& c : cases) {
    TSong fresh;
    for (int p = 0; p < 4; ++p) fresh.AddPattern();
    for (int p = 0; p < 4; ++p) fresh.InsertSequenceEntry(p, p, 10 + p);
    fresh.MoveSequenceEntry(c.from, c.to);
    std::string letters;
    for (int i = 0; i < fresh.SequenceLength; ++i) {
      letters += static_cast<char>('A' + fresh.Sequence[i].PatternIndex);
      EXPECT_EQ(fresh.Sequence[i].Repeats, 10 + fresh.Sequence[i].PatternIndex);
    }
    EXPECT_EQ(letters, c.result) << c.from << " to " << c.to;
    EXPECT_EQ(fresh.SequencePosition, c.to);
  }
}

// Valid positions run from 0 to SequenceLength inclusive, one past the last entry. Values out of
// that range are ignored.
TEST_F(SongFixture, SequencePositionMayPointJustPastTheLastEntry) {
  AddPatterns(1);
  Sequence({0, 0});
  song.SetSequencePosition(2);
  EXPECT_EQ(song.SequencePosition, 2);
  song.SetSequencePosition(3);
  song.SetSequencePosition(-1);
  EXPECT_EQ(song.SequencePosition, 2);
}

// With pattern 0 at its default settings, 3 repeats last 6.0 s, which is 2 s per repeat. Results
// are compared exactly as floats, so the total must equal the float sum 6.0f + 137.14285f.
TEST_F(SongFixture, PlaytimesAreSinglePrecisionSums) {
  AddPatterns(2);
  song.Patterns[1]->SetTempo(7);
  song.Patterns[1]->SetBeatType(4);
  song.InsertSequenceEntry(0, 0, 3);
  EXPECT_EQ(song.EntryPlaytime(0), 6.0f);
  EXPECT_EQ(song.TotalPlaytime(), 6.0f);

  song.InsertSequenceEntry(1, 1, 1);
  // An entry with 0 repeats contributes nothing to the total.
  song.InsertSequenceEntry(2, 0, 0);
  EXPECT_EQ(song.EntryPlaytime(1), 137.14285f);
  EXPECT_EQ(song.EntryPlaytime(2), 0.0f);
  EXPECT_EQ(song.TotalPlaytime(), 6.0f + 137.14285f);
  // Negative, past-the-end and INT_MAX indexes all give 0 rather than reading outside the
  // sequence.
  for (int bad : {-1, 3, INT_MAX}) EXPECT_EQ(song.EntryPlaytime(bad), 0.0f);

  // A song file can name a pattern that is missing; it lasts nothing rather than crash.
  song.Sequence[2].PatternIndex = 7;
  EXPECT_EQ(song.EntryPlaytime(2), 0.0f);
}

// Clear(false) resets the name, file name, folder, patterns and sequence, but keeps the
// instruments, NumBackups and Looped. Clear(true) also removes the instruments.
TEST_F(SongFixture, ClearKeepsBackupsLoopingAndOptionallyInstruments) {
  AddInstruments(2);
  AddPatterns(2);
  Sequence({0, 1});
  song.Name = "Groove";
  song.FileName = "/tmp/groove.rx";
  song.Folder = "/tmp/";
  song.SetNumBackups(2);
  song.SetLooped(true);

  song.Clear(false);
  EXPECT_EQ(song.InstrumentCount(), 2);
  EXPECT_EQ(song.Instruments[1]->Name, "I1");
  EXPECT_EQ(song.PatternCount(), 0);
  EXPECT_EQ(song.SequenceLength, 0);
  EXPECT_EQ(song.Name, "New Song");
  EXPECT_EQ(song.FileName, "");
  EXPECT_EQ(song.Folder, "");
  EXPECT_EQ(song.NumBackups, 2);
  EXPECT_TRUE(song.Looped);
  EXPECT_EQ(CheckSong(song), "");

  song.Clear(true);
  EXPECT_EQ(song.InstrumentCount(), 0);
}

TEST_F(SongFixture, NumBackupsIsClamped) {
  // The count is clamped to 0..5, so INT_MIN gives 0 and 6 gives 5.
  const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {3, 3}, {5, 5}, {6, 5}, {INT_MIN, 0}};
  for (auto [given, kept] : cases) {
    song.SetNumBackups(given);
    EXPECT_EQ(song.NumBackups, kept) << given;
  }
}

// The song has 3 patterns, 2 instruments and a sequence of length 4. Each case's index lies just
// outside its valid range, or the call moves an entry onto itself.
TEST_F(SongFixture, BadIndexesChangeNothing) {
  AddInstruments(2);
  AddPatterns(3);
  song.Patterns[0]->AddTrack(0);
  song.Patterns[0]->Tracks[0]->Instrument = song.Instruments[0];
  Sequence({0, 1, 2, 1});
  song.SetSequencePosition(3);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"DeletePattern(-1)", [&] { EXPECT_FALSE(song.DeletePattern(-1)); }},
      {"DeletePattern(count)", [&] { EXPECT_FALSE(song.DeletePattern(3)); }},
      {"DeleteInstrument(-1)", [&] { EXPECT_FALSE(song.DeleteInstrument(-1)); }},
      {"DeleteInstrument(count)", [&] { EXPECT_FALSE(song.DeleteInstrument(2)); }},
      {"DetachInstrument(count)", [&] { song.DetachInstrument(2); }},
      {"InsertSequenceEntry(-1)", [&] { song.InsertSequenceEntry(-1, 0, 1); }},
      {"InsertSequenceEntry(length + 1)", [&] { song.InsertSequenceEntry(5, 0, 1); }},
      {"InsertSequenceEntry of pattern -1", [&] { song.InsertSequenceEntry(0, -1, 1); }},
      {"InsertSequenceEntry of pattern count", [&] { song.InsertSequenceEntry(0, 3, 1); }},
      {"DeleteSequenceEntry(-1)", [&] { song.DeleteSequenceEntry(-1); }},
      {"DeleteSequenceEntry(length)", [&] { song.DeleteSequenceEntry(4); }},
      {"MoveSequenceEntry onto itself", [&] { song.MoveSequenceEntry(1, 1); }},
      {"MoveSequenceEntry from length", [&] { song.MoveSequenceEntry(4, 0); }},
      {"MoveSequenceEntry to -1", [&] { song.MoveSequenceEntry(0, -1); }},
      {"MoveSequenceEntry to INT_MAX", [&] { song.MoveSequenceEntry(0, INT_MAX); }},
      {"RemovePatternFromSequence(-1)", [&] { song.RemovePatternFromSequence(-1); }},
      {"RemovePatternFromSequence(count)", [&] { song.RemovePatternFromSequence(3); }},
      {"SetSequencePosition(length + 1)", [&] { song.SetSequencePosition(5); }},
      {"SetSequencePosition(INT_MIN)", [&] { song.SetSequencePosition(INT_MIN); }},
  };
  // Each case takes its own snapshot before running, so a case that did change the song would be
  // reported on its own trace without hiding later cases.
  for (const auto& [name, op] : cases) {
    SCOPED_TRACE(name);
    const std::string before = Snapshot(song);
    op();
    EXPECT_EQ(Snapshot(song), before);
  }
}

// Playing is set directly, without starting playback. While it is true, every structural edit and
// position change below must be ignored.
TEST_F(SongFixture, PlaybackLocksTheStructure) {
  AddInstruments(2);
  AddPatterns(2);
  song.Patterns[1]->AddTrack(0);
  song.Patterns[1]->Tracks[0]->Instrument = song.Instruments[1];
  Sequence({0, 1, 0});
  song.SetSequencePosition(1);
  song.Playing = true;
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"SetLooped", [&] { song.SetLooped(true); }},
      {"AddPattern", [&] { song.AddPattern(); }},
      {"AddInstrument", [&] { song.AddInstrument(); }},
      {"DeletePattern", [&] { EXPECT_FALSE(song.DeletePattern(0)); }},
      {"InsertPattern", [&] { EXPECT_FALSE(song.InsertPattern(0)); }},
      {"DeleteInstrument", [&] { EXPECT_FALSE(song.DeleteInstrument(1)); }},
      {"DetachInstrument", [&] { song.DetachInstrument(1); }},
      {"ClearSequence", [&] { song.ClearSequence(); }},
      {"InsertSequenceEntry", [&] { song.InsertSequenceEntry(0, 1, 1); }},
      {"DeleteSequenceEntry", [&] { song.DeleteSequenceEntry(0); }},
      {"MoveSequenceEntry", [&] { song.MoveSequenceEntry(0, 2); }},
      {"RemovePatternFromSequence", [&] { song.RemovePatternFromSequence(0); }},
      {"SetSequencePosition", [&] { song.SetSequencePosition(0); }},
  };
  for (const auto& [name, op] : cases) {
    SCOPED_TRACE(name);
    const std::string before = Snapshot(song);
    op();
    EXPECT_EQ(Snapshot(song), before);
  }
  // The backup count is not part of the structure, so it can still be changed during playback. The
  // total stays computable: 1 + 2 + 3 repeats at 2 s each make 12 s.
  song.SetNumBackups(1);
  EXPECT_EQ(song.NumBackups, 1);
  EXPECT_EQ(song.TotalPlaytime(), 12.0f);
  song.Playing = false;
}

// Stop reports through OnPlaybackStop only when the song was playing. The first Stop on an idle
// song fires nothing.
TEST_F(SongFixture, StopSilencesThePlayedPatternAndReportsOnce) {
  AddPatterns(2);
  int stops = 0;
  song.OnPlaybackStop.Set([&](TSong& sender) {
    EXPECT_EQ(&sender, &song);
    // The handler runs after Playing has been cleared, so it sees the song as stopped.
    EXPECT_FALSE(sender.Playing);
    ++stops;
  });
  song.Stop();
  EXPECT_EQ(stops, 0);

  song.Playing = true;
  // Outside song mode, only the pattern named by PlayedPattern is silenced.
  song.PlayedPattern = 1;
  song.Patterns[1]->Playing = true;
  song.Stop();
  EXPECT_FALSE(song.Patterns[1]->Playing);
  EXPECT_EQ(stops, 1);

  // In song mode every pattern stops and forgets its sequence handler.
  song.Playing = true;
  song.SongMode = true;
  for (int p = 0; p < 2; ++p) {
    song.Patterns[p]->Playing = true;
    song.Patterns[p]->OnFinished.Set([](TDrumPattern&) {});
  }
  song.Stop();
  EXPECT_FALSE(song.Playing);
  EXPECT_FALSE(song.SongMode);
  for (int p = 0; p < 2; ++p) {
    EXPECT_FALSE(song.Patterns[p]->Playing);
    EXPECT_FALSE(song.Patterns[p]->OnFinished.IsSet());
  }
  EXPECT_EQ(stops, 2);

  // Clearing the song stops playback first.
  song.Playing = true;
  // Clear stops a playing song before it resets it, so the stop handler fires a third time.
  song.Clear(false);
  EXPECT_FALSE(song.Playing);
  EXPECT_EQ(stops, 3);
}
