// Reading Standard MIDI Files: what a drum import needs from well-formed files of both types,
// and a clear refusal, naming the byte, for damaged ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GrooveCorpusFixture.h"
#include "import/MidiReader.h"

namespace {

using namespace import_test;
using TBytes = std::vector<std::uint8_t>;

// Builds the 14-byte MThd chunk: declared length 6, then format, track count and division as
// big-endian 16-bit fields; only the low byte of format and track count is set, and division 960
// becomes 0x03 0xC0.
TBytes Header(int format, int tracks, int division) {
  return {'M',
          'T',
          'h',
          'd',
          0,
          0,
          0,
          6,
          0,
          static_cast<std::uint8_t>(format),
          0,
          static_cast<std::uint8_t>(tracks),
          static_cast<std::uint8_t>(division >> 8),
          static_cast<std::uint8_t>(division)};
}

// Wraps events in an MTrk chunk whose 32-bit length keeps its two top bytes zero, so an event list
// must stay under 65536 bytes.
TBytes Track(const TBytes& events) {
  TBytes out{'M',
             'T',
             'r',
             'k',
             0,
             0,
             static_cast<std::uint8_t>(events.size() >> 8),
             static_cast<std::uint8_t>(events.size())};
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

// Appends one track chunk per event list after the header, which is taken by copy and returned.
TBytes File(TBytes header, const std::vector<TBytes>& tracks) {
  for (const TBytes& track : tracks) {
    const TBytes chunk = Track(track);
    header.insert(header.end(), chunk.begin(), chunk.end());
  }
  return header;
}

TEST(MidiReader, ReadsBothTypesWithRunningStatusMetaEventsAndAnyDivision) {
  // Type 0 at 7 ticks per quarter: running status across notes, a note-on of velocity 0 ending
  // a note, a controller and a SysEx in between, and a delta of two bytes.
  const TBytes type0 =
      File(Header(0, 1, 7), {{
                                0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 120 bpm
                                0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08,  // 6/8
                                0x00, 0x99, 36,   100,                           // kick on
                                0x00, 38,   90,                // snare, running status
                                0x03, 36,   0,                 // kick off (velocity 0)
                                0x00, 0xB9, 7,    100,         // a controller
                                0x00, 0xF0, 0x02, 0x7E, 0xF7,  // SysEx
                                0x81, 0x00, 0x99, 42,   1,     // hat at tick 3 + 128
                                0x00, 0x89, 42,   0,           //
                                0x00, 0xFF, 0x2F, 0x00,
                            }});
  // Type 1: a conductor track and two note tracks with names, events out of order between them.
  const TBytes type1 =
      File(Header(1, 3, 960),
           {
               {0x00, 0xFF, 0x03, 0x04, 'S',  'o',  'n',  'g',  0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42,
                0x40, 0x87, 0x40, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00},
               {0x00, 0xFF, 0x03, 0x04, 'K', 'i',  'c',  'k',  0x87, 0x40, 0x99,
                36,   110,  0x10, 0x89, 36,  0x40, 0x00, 0xFF, 0x2F, 0x00},
               {0x00, 0xFF, 0x7F, 0x03, 0x7D, 0x01, 0x02, 0x00, 0x92, 50, 70, 0x10, 0x82, 50, 0,
                0x00, 0xFF, 0x2F, 0x00},
           });

  TMidiContent content;
  std::string error;
  ASSERT_TRUE(TMidiReader::Read(type0, content, error)) << error;
  EXPECT_EQ(content.Format, 0);
  EXPECT_EQ(content.TicksPerQuarter, 7);
  // Only the three note-ons with velocity above 0 count; the velocity-0 note-on and the 0x89
  // note-off end notes, and the controller and SysEx yield none.
  ASSERT_EQ(content.Notes.size(), 3u);
  EXPECT_EQ(content.Notes[0].Key, 36);
  EXPECT_EQ(content.Notes[1].Key, 38);
  EXPECT_EQ(content.Notes[1].Velocity, 90);
  // Channel 9 is the zero-based low nibble of 0x99, carried over to the snare by running status.
  EXPECT_EQ(content.Notes[1].Channel, 9);
  // Deltas 3 and the two-byte 0x81 0x00 (128) add up to 131; the controller and SysEx add no time.
  EXPECT_EQ(content.Notes[2].Tick, 131);
  EXPECT_EQ(content.Notes[2].Velocity, 1);
  ASSERT_EQ(content.Tempos.size(), 1u);
  // The bytes 0x07A120 make 500000 microseconds per quarter.
  EXPECT_EQ(content.Tempos[0].MicrosecondsPerQuarter, 500000u);
  ASSERT_EQ(content.TimeSignatures.size(), 1u);
  EXPECT_EQ(content.TimeSignatures[0].Numerator, 6);
  // The stored exponent 3 becomes 2^3 = 8.
  EXPECT_EQ(content.TimeSignatures[0].Denominator, 8);
  EXPECT_EQ(content.EndTick, 131);

  // The same content is read into again, so Read has to replace what the type 0 file left rather
  // than add to it.
  ASSERT_TRUE(TMidiReader::Read(type1, content, error)) << error;
  EXPECT_EQ(content.Format, 1);
  // The third track has no name event and still gets an empty entry, one entry per track.
  EXPECT_EQ(content.TrackNames, (std::vector<std::string>{"Song", "Kick", ""}));
  ASSERT_EQ(content.Notes.size(), 2u);
  // The unnamed track's note at tick 0 comes before the kick at delta 0x87 0x40 = 7*128+64 = 960.
  EXPECT_EQ(content.Notes[0].Key, 50);  // sorted by time across tracks
  EXPECT_EQ(content.Notes[0].Channel, 2);
  EXPECT_EQ(content.Notes[0].Track, 2);
  EXPECT_EQ(content.Notes[1].Tick, 960);
  ASSERT_EQ(content.Tempos.size(), 2u);
  // The conductor's second tempo also lies at 960 ticks, after the first at tick 0.
  EXPECT_EQ(content.Tempos[1].Tick, 960);
  ASSERT_EQ(content.SequencerData.size(), 1u);
  // Only the data of the 0x7F sequencer-specific meta event is kept, without its type or length
  // bytes.
  EXPECT_EQ(content.SequencerData[0].Bytes, (TBytes{0x7D, 0x01, 0x02}));
}

TEST(MidiReader, DamagedFilesAreRefusedWithTheByteWhereTheFaultIs) {
  const TBytes end{0x00, 0xFF, 0x2F, 0x00};
  struct TCase {
    const char* What;
    TBytes Bytes;
    std::string Message;
  };
  // The 14 header bytes are followed by MTrk at 14 to 17 and its length at 18 to 21, so byte 21 is
  // the length's low byte, raised from 4.
  TBytes longChunk = File(Header(0, 1, 96), {end});
  longChunk[21] = 0x40;  // the track claims 64 bytes more than there are
  // Byte 7 is the low byte of the header length, so the header declares 4 instead of 6 and the
  // fault is placed at the length field, byte 4.
  TBytes shortHeader = Header(0, 1, 96);
  shortHeader[7] = 4;
  // Track events start at byte 22, after the 14-byte header and the 8-byte track chunk header, so
  // an event's delta sits at 22 and its status at 23; each message is matched only as a substring.
  const TCase cases[] = {
      {"not MIDI",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "does not start with a MThd header (at byte 0)"},
      {"empty", {}, "(at byte 0)"},
      {"header too short", shortHeader, "shorter than six bytes (at byte 4)"},
      {"type 2", File(Header(2, 1, 96), {end}), "only types 0 and 1 can be imported (at byte 8)"},
      {"SMPTE", File(Header(0, 1, 0xE728), {end}), "SMPTE frames"},
      {"zero division", File(Header(0, 1, 0), {end}), "Zero ticks per quarter note (at byte 12)"},
      {"no track", Header(0, 1, 96), "no track (at byte 14)"},
      {"chunk past the end", longChunk, "runs past the end of the file (at byte 14)"},
      {"data byte first", File(Header(0, 1, 96), {{0x00, 36, 100}}),
       "A data byte where an event should start (at byte 23)"},
      {"status inside a message", File(Header(0, 1, 96), {{0x00, 0x99, 36, 0x90}}),
       "A status byte inside a channel message (at byte 25)"},
      {"five-byte delta", File(Header(0, 1, 96), {{0x81, 0x82, 0x83, 0x84, 0x05, 0x99, 36, 1}}),
       "over four bytes (at byte 22)"},
      {"cut in a note", File(Header(0, 1, 96), {{0x00, 0x99, 36}}),
       "Unexpected end of track (at byte 25)"},
      {"meta longer than its track", File(Header(0, 1, 96), {{0x00, 0xFF, 0x03, 0x20, 'a'}}),
       "runs past the end of its track (at byte 26)"},
      {"short tempo", File(Header(0, 1, 96), {{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}}),
       "tempo event shorter than three bytes (at byte 23)"},
      {"zero tempo", File(Header(0, 1, 96), {{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}}),
       "zero microseconds per quarter (at byte 23)"},
      {"bar of nothing", File(Header(0, 1, 96), {{0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8}}),
       "cannot be a bar (at byte 23)"},
      {"system message", File(Header(0, 1, 96), {{0x00, 0xF8}}), "cannot hold (at byte 23)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMidiContent content;
    std::string error;
    EXPECT_FALSE(TMidiReader::Read(c.Bytes, content, error));
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
    // A refused read also leaves no notes in the content.
    EXPECT_TRUE(content.Notes.empty());
  }
}

// Every prefix of real files either reads (what is there) or is refused with a byte offset
// inside the file: never a crash or a message without a place.
TEST(MidiReader, EveryCutOfARealFileReadsOrIsRefusedWithAPlace) {
  const std::vector<TCorpusGroove> corpus = GrooveCorpus();
  // The first, the 32nd and the last file of the corpus are cut.
  for (const std::size_t pick : {std::size_t{0}, std::size_t{31}, corpus.size() - 1}) {
    const TBytes& whole = corpus[pick].Bytes;
    SCOPED_TRACE(corpus[pick].Name);
    // Sizes run from 0 up to one short of the whole file, so every proper prefix is tried.
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const TBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
      TMidiContent content;
      std::string error;
      if (!TMidiReader::Read(cut, content, error)) {
        // The last "(at byte " marks the place; skipping its nine characters leaves the number,
        // which stoul reads up to the closing parenthesis.
        const std::size_t at = error.rfind("(at byte ");
        ASSERT_NE(at, std::string::npos) << error;
        // The offset may equal the cut's size, pointing just past its last byte, but not beyond
        // it.
        EXPECT_LE(std::stoul(error.substr(at + 9)), size) << error;
      }
    }
  }
}

}  // namespace
