// Loading song files: damaged files are refused whole, out-of-range values fall back, songs
// written on Windows find their samples here, and missing samples are reported once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "SongFileTestSupport.h"
#include "audio/ScriptedPrompt.h"
#include "engine/AudioEngine.h"
#include "engine/SampleData.h"
#include "model/FolderListings.h"
#include "model/SongPaths.h"
#include "model/StreamError.h"

using namespace song_file_test;

namespace {

// A loaded song with a bit of everything, to see that a failed load leaves it alone.
class SongFileLoadTest : public SongFileTest {
 protected:
  // The fixture loads a song with an instrument, a single hit, a tuplet and a repeated sequence
  // entry, and then records its state, so that any change a failed load makes shows up.
  void SetUp() override {
    SongFileTest::SetUp();
    TSong source;
    source.Name = "Keep me";
    source.AddInstrument();
    source.AddPattern();
    TDrumPattern& pattern = *source.Patterns[0];
    pattern.AddTrack(0);
    pattern.Tracks[0]->Instrument = source.Instruments[0];
    pattern.SetTrackSingleHit(0, 1, 99);
    pattern.SetTrackTuplet(0, 4, 3, 2, Velocities({10, 20, 30}));
    source.InsertSequenceEntry(0, 0, 2);
    Good = TSongFile::ToBytes(source);
    // Loaded from the "current" folder, the song's FileName and Folder point there, and State also
    // checks that a failed load leaves them unchanged.
    WriteAll(Root / "current" / "keep.rx", Good);
    ASSERT_EQ(Song.LoadFromFile((Root / "current" / "keep.rx").string()), 0);
    Before = State();
  }
  // Everything a failed load must leave as it was.
  std::string State() const {
    // The working directory is part of the state because loading must not change it. The size of
    // the song saved again catches changes that Snapshot might miss.
    return Snapshot(Song) + "|" + Song.FileName + "|" + Song.Folder + "|" +
           std::to_string(Song.FileBusy) + "|" + fs::current_path().string() + "|" +
           std::to_string(TSongFile::ToBytes(Song).size());
  }
  TSong Song;
  TBytes Good;
  std::string Before;
};

TEST_F(SongFileLoadTest, EveryTruncationIsRefusedAndLeavesTheSongAlone) {
  const std::string path = (Root / "cut.rx").string();
  // Every proper prefix, down to the empty file, is refused by an exception whose message starts
  // with the path and ": ", rather than by a partly loaded song.
  for (std::size_t size = 0; size < Good.size(); ++size) {
    WriteAll(path, TBytes(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(size)));
    try {
      Song.LoadFromFile(path);
      ADD_FAILURE() << "a file cut to " << size << " bytes loaded";
    } catch (const EStreamError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0u) << error.what();
    }
    ASSERT_EQ(State(), Before) << "cut to " << size << " bytes";
  }
}

TEST_F(SongFileLoadTest, DamagedValuesAreRefusedWithAClearMessage) {
  struct TCase {
    TBytes Bytes;
    std::string Message;
  };
  // The magic takes four bytes and Str("S") five, so the instrument count is at byte 9, the
  // pattern count at 13 and, with no patterns, the sequence length at 17.
  auto header = [] { return TFileBuilder().Magic().Str("S"); };  // the name ends at byte 9
  // Pattern "P" starts at 17: five bytes of name and five integers end it at 42, so the track's
  // instrument is at 42 and its step count at 46. Without the track, the sequence length of
  // longSequence is at 42.
  auto oneTrack = [&] { return header().Int(0).Int(1).Pattern("P", 120, 4, 16, 4, 1); };
  TFileBuilder seventeen = header().Int(0).Int(1).Pattern("P", 120, 4, 16, 4, 17);
  // Each of the 17 tracks names no instrument and has no steps, so only the track count, at 22 +
  // 16 = 38, is at fault.
  for (int t = 0; t < 17; ++t) seventeen.Int(-1).Int(0);
  TFileBuilder longSequence = header().Int(0).Int(1).Pattern("P", 120, 4, 16, 4, 0).Int(1001);
  for (int i = 0; i < 1001; ++i) longSequence.Int(0).Int(1);

  // A count outside its fixed limit is "invalid" even when the bytes are there, as the 1001 real
  // entries of longSequence show. A count within the limit that needs more bytes than remain gets
  // the "rest of the file" wording.
  const std::vector<TCase> cases = {
      {TFileBuilder().Magic().Int(-1).Bytes, "string length -1 at byte 4 is invalid"},
      {TFileBuilder().Magic().Int(1000).Int(0).Bytes, "string length 1000 at byte 4 is invalid"},
      {header().Int(-1).Int(0).Int(0).Bytes, "instrument count -1 at byte 9 is invalid"},
      {header().Int(1000).Int(0).Int(0).Bytes,
       "instrument count 1000 at byte 9 is more than the rest of the file holds"},
      {header().Int(0).Int(1001).Int(0).Bytes, "pattern count 1001 at byte 13 is invalid"},
      {header().Int(0).Int(2).Pattern("P", 120, 4, 16, 4, 0).Int(0).Bytes,
       "pattern count 2 at byte 13 is more than the rest of the file holds"},
      {seventeen.Int(0).Bytes, "track count 17 at byte 38 is invalid"},
      {oneTrack().Int(-1).Int(-5).Int(0).Bytes, "step count -5 at byte 46 is invalid"},
      {oneTrack().Int(-1).Int(0x7FFFFFFF).Int(0).Bytes,
       "step count 2147483647 at byte 46 is more than the rest of the file holds"},
      {longSequence.Bytes, "sequence length 1001 at byte 42 is invalid"},
      {header().Int(0).Int(0).Int(-3).Bytes, "sequence length -3 at byte 17 is invalid"},
      {header().Int(0).Int(0).Int(2).Int(0).Int(1).Bytes,
       "sequence length 2 at byte 17 is more than the rest of the file holds"},
  };
  const std::string path = (Root / "damaged.rx").string();
  for (const TCase& c : cases) {
    WriteAll(path, c.Bytes);
    try {
      Song.LoadFromFile(path);
      ADD_FAILURE() << "loaded: " << c.Message;
    } catch (const EStreamError& error) {
      EXPECT_EQ(error.what(), path + ": " + c.Message);
    }
    EXPECT_EQ(State(), Before) << c.Message;
  }
}

TEST_F(SongFileLoadTest, AFileThatIsNotASongIsRefusedQuietly) {
  const fs::path path = Root / "other" / "sound.wav";
  fs::create_directories(path.parent_path());
  fs::copy_file(KitFile("kick-1.wav"), path);
  TScriptedPrompt prompt;
  // A sound file is not a song: the load returns -1 and raises no exception, asks no question and
  // changes nothing, unlike a damaged song file, which throws.
  EXPECT_EQ(Song.LoadFromFile(path.string()), -1);
  EXPECT_EQ(State(), Before);
  EXPECT_TRUE(prompt.Questions().empty());
}

TEST_F(SongFileLoadTest, FilesThatCannotBeReadGiveTheSystemsReason) {
  struct TCase {
    fs::path Path;
    std::string Reason;
  };
  fs::create_directories(Root / "a folder.rx");
  // Opening these for reading could wait forever (no writer comes to the FIFO) or never end.
  ASSERT_EQ(::mkfifo((Root / "fifo.rx").c_str(), 0600), 0);
  // Links are followed to what they name, so a link to a FIFO or to a device is refused like the
  // FIFO itself, before anything is read.
  fs::create_symlink(Root / "fifo.rx", Root / "link to fifo.rx");
  fs::create_symlink("/dev/zero", Root / "device.rx");
  const std::vector<TCase> cases = {
      {Root / "nowhere.rx", "No such file or directory"},
      {Root / "a folder.rx", "Is a directory"},
      {Root / "current" / "keep.rx" / "below.rx", "Not a directory"},
      {Root / "fifo.rx", "not a file"},
      {Root / "link to fifo.rx", "not a file"},
      {Root / "device.rx", "not a file"},
  };
  for (const TCase& c : cases) {
    try {
      Song.LoadFromFile(c.Path.string());
      ADD_FAILURE() << c.Path;
    } catch (const EStreamError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Path.string()), std::string::npos);
      EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(State(), Before);
  }
}

TEST_F(SongFileLoadTest, AnUnreadableFileGivesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permission bits";
  const fs::path locked = Root / "locked.rx";
  WriteAll(locked, Good);
  fs::permissions(locked, fs::perms::none);
  try {
    Song.LoadFromFile(locked.string());
    ADD_FAILURE() << "an unreadable file loaded";
  } catch (const EStreamError& error) {
    EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos);
  }
  EXPECT_EQ(State(), Before);
}

TEST_F(SongFileLoadTest, RefusedWhilePlayingOrBusy) {
  const std::string path = (Root / "current" / "keep.rx").string();
  // While playing or while a file operation is under way, the load returns -1 without throwing,
  // and it does not clear a FileBusy flag it did not set.
  Song.Playing = true;
  EXPECT_EQ(Song.LoadFromFile(path), -1);
  Song.Playing = false;
  Song.FileBusy = true;
  EXPECT_EQ(Song.LoadFromFile(path), -1);
  EXPECT_TRUE(Song.FileBusy);
}

TEST_F(SongFileTest, ValuesOutOfRangeFallBackThroughTheSetters) {
  TFileBuilder file;
  file.Magic().Str("Odd").Int(2);
  // "Wild" gives a nonzero flag, read as true, a volume of 101, which falls back to 100, and a
  // MIDI note of 34, which falls back to 0. "Tame" keeps its values.
  file.Instrument("Wild", {}, 2, 101, 0x00123456, 34);
  file.Instrument("Tame", {}, 0, 55, 0, 81);
  // Tempo 0, 17 beats, beat type 3 and 0 steps per beat are each refused by their setter, so the
  // pattern keeps 120, 4, 16 and 4. The track count of 2 is kept.
  file.Int(2).Pattern("Bad metre", 0, 17, 3, 0, 2);
  file.Int(5).Int(20);            // instrument 5 does not exist; 20 step records for 16 steps
  file.Hit(1, 1, {0});            // 0: velocity 0 is no hit
  file.Hit(1, 1, {200});          // 1: out of range
  file.Hit(1, 3, {100});          // 2: one hit cannot span three steps
  file.Int(7);                    // 3: any other marker is an empty step
  // Out-of-range velocities inside a tuplet become 0 but the tuplet is kept, whereas a single hit
  // with velocity 200 at step 1 leaves that step empty.
  file.Hit(3, 2, {300, -1, 50});  // 4-5: bad tuplet velocities become 0
  file.Empty();                   // 5: continuation slot
  file.Hit(1, 1, {99});           // 6
  file.Hit(10, 9, {42});          // 7: both counts out of range: a single hit
  file.Empty(7);                  // 8-14
  file.Hit(2, 2, {1, 2});         // 15: runs past the last step
  for (int k = 16; k < 20; ++k) file.Hit(1, 1, {100});  // beyond the pattern
  // Track 1 names instrument 1, "Tame", and has no step records.
  file.Int(1).Int(0);
  // 16 beats of 16 steps give the 256 steps checked below, and beat type 1 is kept.
  file.Pattern("Widest", 500, 16, 1, 16, 0);
  // Four entries: the ones naming pattern 5 and pattern -1 do not exist, which leaves (0, 1) and
  // (1, 3).
  file.Int(4).Int(0).Int(1).Int(5).Int(2).Int(-1).Int(1).Int(1).Int(3);
  WriteAll(Root / "odd.rx", file.Bytes);

  TSong song;
  ASSERT_EQ(song.LoadFromFile((Root / "odd.rx").string()), 0);
  EXPECT_EQ(CheckSong(song), "");
  ASSERT_EQ(song.InstrumentCount(), 2);
  const TDrumInstrument& wild = *song.Instruments[0];
  EXPECT_TRUE(wild.PickRandom);
  EXPECT_EQ(wild.Volume, 100);
  EXPECT_EQ(wild.Color, 0x00123456u);
  EXPECT_EQ(wild.MIDINote, 0);
  const TDrumInstrument& tame = *song.Instruments[1];
  EXPECT_FALSE(tame.PickRandom);
  EXPECT_EQ(tame.Volume, 55);
  EXPECT_EQ(tame.MIDINote, 81);

  ASSERT_EQ(song.PatternCount(), 2);
  const TDrumPattern& bad = *song.Patterns[0];
  EXPECT_EQ(bad.Tempo, 120);
  EXPECT_EQ(bad.Beats, 4);
  EXPECT_EQ(bad.BeatType, 16);
  EXPECT_EQ(bad.StepsPerBeat, 4);
  ASSERT_EQ(bad.TrackCount, 2);
  const TDrumTrack& track = *bad.Tracks[0];
  EXPECT_EQ(track.Instrument, nullptr);
  // Steps 0 to 3 are empty for the four reasons written in the file, the tuplet spans 4-5, steps 6
  // and 7 are single hits, and step 15's hit runs past the end and is dropped.
  EXPECT_EQ(Layout(track), "....T-ss........");
  EXPECT_EQ(track.Hits[4]->Velocities, Velocities({0, 0, 50}));
  EXPECT_EQ(track.Hits[7]->Velocities[0], 42);
  EXPECT_EQ(bad.Tracks[1]->Instrument, &tame);
  EXPECT_EQ(song.Patterns[1]->StepCount(), 256);
  EXPECT_EQ(song.Patterns[1]->BeatType, 1);

  // Entries naming no pattern are dropped; the others keep their order and repeats.
  ASSERT_EQ(song.SequenceLength, 2);
  EXPECT_EQ(song.Sequence[0], (SequenceEntry{0, 1}));
  EXPECT_EQ(song.Sequence[1], (SequenceEntry{1, 3}));
}

TEST_F(SongFileTest, ASongWrittenOnWindowsFindsItsSamplesHere) {
  const fs::path folder = Root / "Lieder ä";
  const std::string kick = CopyKitFile("kick-2.wav", folder / "kit" / "kick.wav");
  const std::string snare = CopyKitFile("snare-1.wav", Root / "Samples" / "snare.wav");
  const std::string hihat = CopyKitFile("hihat-open.wav", folder / "drumsamples" / "hihat.wav");
  const std::string clap = CopyKitFile("clap.wav", folder / "drumsamples" / "clap.wav");

  TFileBuilder file;
  // The name and the instrument name are Windows-1252 bytes, read back as UTF-8: "Caf\xE9 \x80"
  // becomes "Café €".
  file.Magic().Str("Caf\xE9 \x80").Int(1);
  file.Instrument("Tr\xE8s",
                  {"Kit\\KICK.WAV", "..\\SAMPLES\\Snare.wav", "C:\\Users\\Bob\\Drums\\HiHat.WAV",
                   "gone\\clap.wav", "D:\\old\\Missing.wav", "nothere\\Ride.wav"});
  file.Int(0).Int(0);
  const fs::path songFile = folder / "Beat ü.rx";
  WriteAll(songFile, file.Bytes);

  TScriptedPrompt prompt;
  TSong song;
  // Named relative to the working directory, which the load leaves alone: the samples are
  // found from the song's folder all the same.
  fs::current_path(Root);
  // The name is relative, yet FileName becomes the absolute songFile path and Folder that folder
  // with a trailing "/".
  ASSERT_EQ(song.LoadFromFile("Lieder ä/Beat ü.rx"), 0);
  EXPECT_EQ(fs::current_path(), Root);
  EXPECT_EQ(song.Name, "Café €");
  ASSERT_EQ(song.InstrumentCount(), 1);
  const TDrumInstrument& instrument = *song.Instruments[0];
  EXPECT_EQ(instrument.Name, "Très");
  const std::vector<std::string> expected = {kick, snare, hihat, clap, "", "", "", "", "", ""};
  for (int slot = 0; slot < SampleSlotCount; ++slot) {
    EXPECT_EQ(instrument.Samples[slot].FileName, expected[slot]) << slot;
    EXPECT_EQ(instrument.Samples[slot].Handle() != 0, !expected[slot].empty()) << slot;
  }

  ASSERT_EQ(prompt.Questions().size(), 1u);
  const TScriptedPrompt::TQuestion question = prompt.Questions()[0];
  // A missing path that is absolute is listed as the song wrote it. A relative one is listed
  // resolved against the song's folder. The list is joined by "; " after the "\r\r" break, in one
  // error prompt.
  EXPECT_EQ(question.Text, "Failed to load the following samples: \r\rD:\\old\\Missing.wav; " +
                               (folder / "nothere" / "Ride.wav").string());
  EXPECT_EQ(question.Icon, TPromptIcon::Error);
  EXPECT_EQ(question.Buttons, TPromptButtons::Ok);

  EXPECT_EQ(song.FileName, songFile.string());
  EXPECT_EQ(song.Folder, folder.string() + "/");

  // Saved again, the paths are those found; the missing samples are gone from their slots.
  ASSERT_EQ(song.SaveToFile(""), 0);
  TSongFile::TContent again = TSongFile::Parse(ReadAll(songFile));
  const std::array<std::string, SampleSlotCount> stored = {
      "kit\\kick.wav", "..\\Samples\\snare.wav", "drumsamples\\hihat.wav", "drumsamples\\clap.wav"};
  EXPECT_EQ(again.SamplePaths[0], stored);
}

// A song whose `instruments` instruments name `name(i, slot)` in all ten slots.
TBytes SlotFilling(int instruments, const std::function<std::string(int, int)>& name) {
  TFileBuilder file;
  file.Magic().Str("Many").Int(instruments);
  for (int i = 0; i < instruments; ++i) {
    std::vector<std::string> samples;
    for (int slot = 0; slot < SampleSlotCount; ++slot) samples.push_back(name(i, slot));
    file.Instrument("I" + std::to_string(i), samples);
  }
  file.Int(0).Int(0);
  return file.Bytes;
}

TEST_F(SongFileTest, ThousandsOfSlotsNamingOneSampleShareOneDecode) {
  CopyKitFile("crash.wav", Root / "crash.wav");
  WriteAll(Root / "many.rx", SlotFilling(1000, [](int, int) { return "crash.wav"; }));
  TScriptedPrompt prompt;
  TSong song;
  ASSERT_EQ(song.LoadFromFile((Root / "many.rx").string()), 0);
  EXPECT_TRUE(prompt.Questions().empty());
  std::set<TSampleHandle> handles;
  std::set<const TSampleData*> audio;
  for (const auto& instrument : song.Instruments) {
    for (const TSample& sample : instrument->Samples) {
      handles.insert(sample.Handle());
      audio.insert(TAudioEngine::Instance().SampleData(sample.Handle()).get());
    }
  }
  // 1000 instruments of ten slots give 10000 distinct nonzero handles, all backed by the single
  // decoded TSampleData of crash.wav.
  EXPECT_EQ(handles.size(), 10000u);  // each slot its own handle and voice limit
  EXPECT_EQ(audio.size(), 1u);        // one decode
  EXPECT_EQ(handles.count(0), 0u);
}

TEST_F(SongFileTest, MissingSamplesAreListedExactlyAndEachFolderIsReadOnce) {
  fs::create_directories(Root / "Kit");
  CopyKitFile("clap.wav", Root / "Kit" / "Clap.WAV");
  // 9,999 missing paths and one that differs only in case from a file that is there.
  auto name = [](int i, int slot) {
    // Instrument i slot s names gone-(10i + s), so the missing names run 1 to 9999 in load order,
    // which is why missing[k] is number k + 1.
    return i == 0 && slot == 0 ? std::string("kit\\clap.wav")
                               : "kit\\gone-" + std::to_string(i * 10 + slot) + ".wav";
  };
  WriteAll(Root / "missing.rx", SlotFilling(1000, name));
  std::vector<TSongFile::TMissingSample> missing;
  TScriptedPrompt prompt;
  TSong song;
  // Passing a vector collects each missing sample with its reason, and the load still asks one
  // prompt for all of them.
  ASSERT_EQ(TSongFile::Load(song, (Root / "missing.rx").string(), &missing), 0);
  ASSERT_EQ(missing.size(), 9999u);
  for (std::size_t k = 0; k < missing.size(); ++k) {
    // Not found in the song's folder, nor in drumsamples: reported as the song names it.
    ASSERT_EQ(missing[k], (TSongFile::TMissingSample{
                              (Root / "kit" / ("gone-" + std::to_string(k + 1) + ".wav")).string(),
                              "not found"}));
  }
  EXPECT_EQ(song.Instruments[0]->Samples[0].FileName, (Root / "Kit" / "Clap.WAV").string());
  ASSERT_EQ(prompt.Questions().size(), 1u);

  // The lookups behind it: a thousand misses in one folder read each folder on the way once.
  TFolderListings listings;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(
        FindIgnoringCase((Root / "KIT" / ("gone-" + std::to_string(i))).string(), &listings));
  }
  EXPECT_EQ(FindIgnoringCase((Root / "KIT" / "CLAP.wav").string(), &listings),
            (Root / "Kit" / "Clap.WAV").string());
  const auto depth = static_cast<std::size_t>(std::distance(Root.begin(), Root.end()));
  // depth counts Root's path components from the filesystem root, so one listing per folder down
  // to Kit is at most depth + 1.
  EXPECT_LE(listings.FolderCount(), depth + 1);
}

}  // namespace
