// The bytes of the song file: the stream's typed values, Windows-1252 text, the exact layout
// of small songs, and a full song surviving save, load and save again unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelFixture.h"
#include "SongFileTestSupport.h"
#include "model/Cp1252.h"
#include "model/FileStreamExt.h"
#include "model/MemorySink.h"
#include "model/StreamError.h"

using namespace song_file_test;

namespace {

std::string AsText(const TBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(FileStreamExt, WritesLittleEndianValuesAndReadsThemBack) {
  TMemorySink sink;
  TFileStreamExt out(sink);
  // An integer takes four bytes, low byte first, so -2 starts with 0xFE. A string is a four-byte
  // length followed by its Windows-1252 bytes, so "é€" is a length of 2 and then two bytes, and ""
  // is its length alone.
  out.WriteInteger(-2);
  out.WriteByte(7);
  out.WriteColor(0x00112233);
  out.WriteString("é€");
  out.WriteString("");
  const TBytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x33, 0x22, 0x11, 0x00, 0x02,
                           0x00, 0x00, 0x00, 0xE9, 0x80, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(sink.Bytes, expected);
  // Position counts the bytes written so far, so after the last write it equals the size of the
  // whole sink.
  EXPECT_EQ(out.Position(), expected.size());

  // The reader works over the written bytes themselves, and Remaining reaching 0 shows that each
  // read took exactly what its write put down.
  TFileStreamExt in(sink.Bytes);
  EXPECT_EQ(in.ReadInteger(), -2);
  EXPECT_EQ(in.ReadByte(), 7);
  EXPECT_EQ(in.ReadColor(), 0x00112233u);
  EXPECT_EQ(in.ReadString(), "é€");
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(FileStreamExt, ReadsThatCannotBeSatisfiedSayWhatAndWhere) {
  struct TCase {
    TBytes Bytes;
    bool StringAfterInteger;  // else a string (or an integer for short input) at byte 0
    std::string Message;
  };
  // A string length is "invalid" both when it is negative and when it is longer than the bytes
  // left: 5 with two bytes after it is refused before any text is read. The byte named is where
  // the length starts, which is 4 once an integer has been read first.
  const std::vector<TCase> cases = {
      {{0x01, 0x02}, false, "unexpected end of file at byte 0"},
      {{0xFB, 0xFF, 0xFF, 0xFF}, false, "string length -5 at byte 0 is invalid"},
      {{0x05, 0x00, 0x00, 0x00, 'a', 'b'}, false, "string length 5 at byte 0 is invalid"},
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}, true, "string length 2147483647 at byte 4 is invalid"},
      {{0, 0, 0, 0, 0x02, 0x00}, true, "unexpected end of file at byte 4"},
  };
  for (const TCase& c : cases) {
    TFileStreamExt in(c.Bytes);
    try {
      if (c.StringAfterInteger) in.ReadInteger();
      in.ReadString();
      ADD_FAILURE() << "no error for: " << c.Message;
    } catch (const EStreamError& error) {
      EXPECT_EQ(error.what(), c.Message);
    }
  }
  // A read from no bytes at all fails with the same exception type rather than returning a value.
  TFileStreamExt empty(TBytes{});
  EXPECT_THROW(empty.ReadByte(), EStreamError);
}

TEST(Cp1252, ConvertsBetweenTheFileAndUtf8) {
  struct TCase {
    std::string Utf8;
    std::string Bytes;
  };
  // Each pair must convert both ways, so these characters have exactly one byte each in the file.
  const std::vector<TCase> both = {
      {"Plain", "Plain"},
      {"Café €", "Caf\xE9 \x80"},
      {"\u2122\u0178\u017E\u0152", "\x99\x9F\x9E\x8C"},
      {"ÿ\u00A0", "\xFF\xA0"},
      // The bytes Windows-1252 leaves undefined travel as the C1 control of the same number.
      {"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
  };
  for (const TCase& c : both) {
    EXPECT_EQ(Utf8ToCp1252(c.Utf8), c.Bytes) << c.Utf8;
    EXPECT_EQ(Cp1252ToUtf8(c.Bytes), c.Utf8) << c.Utf8;
  }
  // A character or malformed sequence with no Windows-1252 byte becomes one "?". An invalid
  // multi-byte sequence gives one "?" per byte, as the surrogate's three bytes show.
  const std::vector<TCase> lossy = {
      {"\u2713 ok", "? ok"},    // no such character in Windows-1252
      {"\U0001F3B5", "?"},      // one character outside the BMP
      {"a\xC3", "a?"},          // truncated sequence
      {"\xED\xA0\x80", "???"},  // an encoded surrogate is not a character
      {"\xC0\xAF", "??"},       // overlong form
      {"\u0080", "?"},          // a C1 control that is not one of the undefined bytes
  };
  for (const TCase& c : lossy) EXPECT_EQ(Utf8ToCp1252(c.Utf8), c.Bytes);

  // All 256 byte values, through UTF-8 and back, come out unchanged, so no byte read from a file
  // is lost on a later save.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(SongFileLayout, EmptySongIs28Bytes) {
  TSong song;
  const TBytes expected = TFileBuilder().Magic().Str("New Song").Int(0).Int(0).Int(0).Bytes;
  // The magic and the four-byte length of "New Song" are followed by three zero counts: 4 + 4 + 8
  // + 12 = 28 bytes.
  ASSERT_EQ(expected.size(), 28u);
  EXPECT_EQ(TSongFile::ToBytes(song), expected);
}

TEST(SongFileLayout, SongWithOneDefaultPatternIs76Bytes) {
  TSong song;
  song.AddPattern();
  song.InsertSequenceEntry(0, 0, 1);
  // The whole layout of one default pattern with one sequence entry, compared byte for byte.
  const TBytes expected = {
      'R', 'X', '1', '0', 8,   0,   0,    0, 'N', 'e', 'w', ' ', 'S', 'o', 'n', 'g', 0,   0,   0,
      0,   1,   0,   0,   0,   16,  0,    0, 0,   'N', 'e', 'w', ' ', 'D', 'r', 'u', 'm', ' ', 'P',
      'a', 't', 't', 'e', 'r', 'n', 0x78, 0, 0,   0,   4,   0,   0,   0,   16,  0,   0,   0,   4,
      0,   0,   0,   0,   0,   0,   0,    1, 0,   0,   0,   0,   0,   0,   0,   1,   0,   0,   0};
  ASSERT_EQ(expected.size(), 76u);
  EXPECT_EQ(TSongFile::ToBytes(song), expected);
}

TEST(SongFileLayout, TupletIsOneHeadRecordAndContinuationsAreRebuilt) {
  TSong song;
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.AddTrack(0);  // no instrument
  // Three hits over three steps from step 2. Layout shows the head at step 2 and its continuations
  // at steps 3 and 4.
  ASSERT_EQ(pattern.SetTrackTuplet(0, 2, 3, 3, Velocities({100, 90, 80})), 0);
  ASSERT_EQ(Layout(*pattern.Tracks[0]), "..T--...........");

  // The builder writes 2 + 1 + 13 = 16 step records: only the head is a hit record, and steps 3
  // and 4 are written as empty records, as if nothing were there.
  const TBytes expected = TFileBuilder()
                              .Magic()
                              .Str("New Song")
                              .Int(0)
                              .Int(1)
                              .Pattern("New Drum Pattern", 120, 4, 16, 4, 1)
                              .Int(-1)
                              .Int(16)
                              .Empty(2)
                              .Hit(3, 3, {100, 90, 80})
                              .Empty(13)
                              .Int(0)
                              .Bytes;
  const TBytes bytes = TSongFile::ToBytes(song);
  EXPECT_EQ(bytes, expected);
  // Step 2's record is 48 bytes at offset 80; steps 3 and 4 follow as 4-byte empty records.
  ASSERT_EQ(bytes.size(), 184u);
  EXPECT_EQ(bytes[80], 1);
  // The 48-byte record ends at offset 128, so bytes 128..135 are the two empty records of the
  // continuation steps: their content is not stored.
  EXPECT_EQ(TBytes(bytes.begin() + 128, bytes.begin() + 136), TBytes(8, 0));

  // Parsing marks steps 3 and 4 as continuations again from the head's span, and CheckTrack
  // returns an empty string for a track whose pieces agree.
  TSongFile::TContent content = TSongFile::Parse(bytes);
  ASSERT_EQ(content.Patterns.Count(), 1);
  const TDrumTrack& track = *content.Patterns[0]->Tracks[0];
  EXPECT_EQ(Layout(track), "..T--...........");
  EXPECT_EQ(CheckTrack(track), "");
  EXPECT_EQ(track.Instrument, nullptr);
  EXPECT_EQ(track.Hits[2]->Velocities, Velocities({100, 90, 80}));
}

TEST_F(SongFileTest, EveryKindOfContentSurvivesSaveLoadSave) {
  const fs::path songs = Root / "Songs ä";
  // One kick sample lies outside the song's folder and the snare below it, so one saved path must
  // climb out of the folder and the other must descend into it.
  const std::string kick = CopyKitFile("kick-1.wav", Root / "Samples" / "kick-1.wav");
  const std::string kickSoft = CopyKitFile("kick-3.wav", Root / "Samples" / "kick-3.wav");
  const std::string snare = CopyKitFile("snare-2.wav", songs / "kit" / "snare-2.wav");

  TSong song;
  // Every character of the name has a Windows-1252 byte, so it must survive the round trip without
  // becoming "?".
  song.Name = "Füll € ‚quoted‘";
  for (int i = 0; i < 3; ++i) song.AddInstrument();
  TDrumInstrument& kickDrum = *song.Instruments[0];
  kickDrum.Name = "Kick";
  ASSERT_EQ(kickDrum.LoadSample(2, kick), 0);
  ASSERT_EQ(kickDrum.LoadSample(7, kickSoft), 0);
  // Each of these fields is also compared one by one after the load, so a field the file drops or
  // misreads shows up below.
  kickDrum.PickRandom = false;
  kickDrum.SetVolume(80);
  kickDrum.Color = 0x004080FF;
  ASSERT_TRUE(kickDrum.SetMIDINote(36));
  TDrumInstrument& snareDrum = *song.Instruments[1];
  snareDrum.Name = "Snäre";
  ASSERT_EQ(snareDrum.LoadSample(0, snare), 0);
  snareDrum.Color = 0x0000FF00;
  ASSERT_TRUE(snareDrum.SetMIDINote(38));

  song.AddPattern();
  TDrumPattern& groove = *song.Patterns[0];
  for (int t = 0; t < 3; ++t) groove.AddTrack(t);
  groove.Tracks[0]->Instrument = &kickDrum;
  groove.Tracks[2]->Instrument = &snareDrum;  // track 1 has no instrument
  groove.SetTrackSingleHit(0, 0, 127);
  groove.SetTrackSingleHit(0, 8, 90);
  // Starting at step 12 and spanning four steps, the tuplet ends on step 15, the last of the 16
  // steps.
  groove.SetTrackTuplet(0, 12, 3, 4, Velocities({100, 80, 60}));
  groove.SetTrackTuplet(1, 4, 2, 1, Velocities({64, 32}));
  groove.SetTrackSingleHit(2, 4, 110);

  song.AddPattern();
  TDrumPattern& halfTime = *song.Patterns[1];
  halfTime.Name = "Half-time";
  halfTime.SetTempo(90);
  halfTime.SetBeats(3);
  halfTime.SetBeatType(8);
  // 3 beats of 2 steps make 6 steps, so a tuplet from step 3 across three steps fills the pattern
  // to its end, with velocities down to 1.
  halfTime.SetStepsPerBeat(2);
  halfTime.AddTrack(0);
  halfTime.Tracks[0]->Instrument = &snareDrum;
  halfTime.SetTrackTuplet(0, 3, 9, 3, Velocities({127, 1, 2, 3, 4, 5, 6, 7, 8}));

  song.InsertSequenceEntry(0, 0, 2);
  song.InsertSequenceEntry(1, 1, 1);
  song.InsertSequenceEntry(2, 0, 1);

  const fs::path first = songs / "My Song.rx";
  ASSERT_EQ(song.SaveToFile(first.string()), 0);
  const TBytes saved = ReadAll(first);
  // Stored paths are relative to the song's folder with backslash separators: the Samples folder
  // is a sibling of the songs folder, so its path starts with "..".
  EXPECT_NE(AsText(saved).find("..\\Samples\\kick-1.wav"), std::string::npos);
  EXPECT_NE(AsText(saved).find("kit\\snare-2.wav"), std::string::npos);

  TSong loaded;
  ASSERT_EQ(loaded.LoadFromFile(first.string()), 0);
  EXPECT_EQ(Snapshot(loaded), Snapshot(song));
  EXPECT_EQ(CheckSong(loaded), "");
  ASSERT_EQ(loaded.InstrumentCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TDrumInstrument& a = *song.Instruments[i];
    const TDrumInstrument& b = *loaded.Instruments[i];
    EXPECT_EQ(b.PickRandom, a.PickRandom);
    EXPECT_EQ(b.Volume, a.Volume);
    EXPECT_EQ(b.Color, a.Color);
    EXPECT_EQ(b.MIDINote, a.MIDINote);
    for (int slot = 0; slot < SampleSlotCount; ++slot) {
      EXPECT_EQ(b.Samples[slot].FileName, a.Samples[slot].FileName) << i << "/" << slot;
      // A slot has a nonzero handle exactly when it names a file, so the loaded samples were
      // really decoded and not just named.
      EXPECT_EQ(b.Samples[slot].Handle() != 0, !a.Samples[slot].FileName.empty());
    }
  }

  const fs::path second = songs / "Copy.rx";
  ASSERT_EQ(loaded.SaveToFile(second.string()), 0);
  // Saved from the loaded copy into the same folder, the relative paths come out the same, and so
  // does every byte.
  EXPECT_EQ(ReadAll(second), saved);
}
