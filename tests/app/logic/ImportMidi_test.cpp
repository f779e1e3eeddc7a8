// File > Import MIDI...: the patterns of a MIDI file join the song as one undoable edit, and
// the user is told what was made and what was left out.
#include <gtest/gtest.h>

#include <fstream>

#include "LogicFixture.h"
#include "app/logic/MainFormLogic.h"
#include "export/MidiExporter.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace logic_test {
namespace {

// Adds to the logic fixture a realistic MIDI input: the demo song, parsed and written out by the
// exporter.
class ImportMidiTest : public TLogicTest {
 protected:
  // The demo song, exported as a MIDI file at `path`.
  static void WriteDemoMidi(const std::string& path) {
    TSong demo;
    TSongFile::MoveInto(TSongFile::Parse(TSongFile::ReadFile(RUXBEAT_DEMO_SONG)), demo);
    std::vector<std::uint8_t> bytes;
    TMidiExporter exporter(demo);
    // An ASSERT here leaves only this helper. The failure is still recorded, but the calling test
    // goes on.
    ASSERT_TRUE(exporter.Build({}, bytes)) << exporter.Error();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
};

// The counts taken beforehand show that the import appends. The first new sequence entry points at
// index `patterns`, the first new pattern.
TEST_F(ImportMidiTest, AddsPatternsEntriesAndInstrumentsAsOneUndoStep) {
  WriteDemoMidi(Path("demo.mid"));
  const std::vector<std::uint8_t> before = SongBytes();
  const int patterns = Song().PatternCount();
  const int entries = Song().SequenceLength;

  Files.Answers.push_back(Path("demo.mid"));
  ASSERT_TRUE(Logic->ImportMidi());
  ASSERT_EQ(Files.Requests.size(), 1u);
  EXPECT_EQ(Files.Requests[0].Kind, TFileChooser::TKind::ImportMidi);
  EXPECT_EQ(Files.Requests[0].Title, "Import MIDI");
  // The outcome is reported once, as an information message that gives notes kept, patterns,
  // entries, bars and instruments.
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].Icon, TPromptIcon::Information);
  EXPECT_EQ(Asked()[0].Text,
            "Imported 757 notes of 757 into 7 new patterns and 10 sequence entries (47 bars), "
            "with 10 new instruments.");
  EXPECT_EQ(Song().PatternCount(), patterns + 7);
  EXPECT_EQ(Song().SequenceLength, entries + 10);
  EXPECT_EQ(Song().Sequence[static_cast<std::size_t>(entries)].PatternIndex, patterns);
  EXPECT_EQ(Song().InstrumentCount(), 10);
  EXPECT_EQ(Song().Patterns[patterns]->Name, "Intro 4/4");
  const std::vector<std::uint8_t> after = SongBytes();

  // Undo must restore the song byte for byte. Redo reapplies the stored result rather than reading
  // the file again.
  Logic->UndoEdit();
  EXPECT_EQ(SongBytes(), before);
  Logic->RedoEdit();
  EXPECT_EQ(SongBytes(), after);
  EXPECT_EQ(Files.Requests.size(), 1u);  // redo does not ask again
}

TEST_F(ImportMidiTest, ADamagedFileIsRefusedWithItsReasonAndCancelChangesNothing) {
  // A file holding just these four bytes is refused. The message joins a fixed headline and the
  // parser's reason with CR LF.
  std::ofstream(Path("bad.mid"), std::ios::binary) << "MThd";
  const std::vector<std::uint8_t> before = SongBytes();
  Files.Answers.push_back(Path("bad.mid"));
  EXPECT_FALSE(Logic->ImportMidi());
  EXPECT_EQ(AskedTexts(),
            std::vector<std::string>{"Failed to import MIDI file!\r\nNot a MIDI file: it does "
                                     "not start with a MThd header (at byte 0)"});
  // No chooser answer is queued now, which counts as cancel: the call returns false, shows nothing
  // more and leaves the song's bytes untouched.
  EXPECT_FALSE(Logic->ImportMidi());  // cancelled
  EXPECT_EQ(AskedTexts().size(), 1u);
  EXPECT_EQ(SongBytes(), before);
}

}  // namespace
}  // namespace logic_test
