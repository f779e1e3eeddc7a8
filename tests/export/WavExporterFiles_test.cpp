// What an export writes, asks and logs: files, split files, refusals and failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "ExportFixture.h"
#include "audio/ScriptedPrompt.h"
#include "export/WavExporter.h"

using namespace export_test;
namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A song of one 2-second pattern (120 bpm, 16 sixteenths) with a track per instrument; track i
// plays at steps i and i + 8.
class WavExporterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Kick = Folder.File("kick.wav");
    Snare = Folder.File("snare.wav");
    WriteClick(Kick, 44100);
    WriteClick(Snare, 44100, 64);
    AddInstrument(Song, "Kick", Kick);
    AddInstrument(Song, "Snare", Snare);
    TDrumPattern& pattern = AddPattern(Song, 120, 16, 4, 4, {0, 1});
    for (int t = 0; t < 2; ++t) {
      pattern.SetTrackSingleHit(t, t, 127);
      pattern.SetTrackSingleHit(t, t + 8, 127);
    }
    Song.InsertSequenceEntry(0, 0, 1);
  }

  int Export(bool split, int humanizing = 0) {
    return Exporter.ExportToWAV(Out, 0, 1, 1, split, humanizing);
  }

  TTempFolder Folder;
  std::string Kick, Snare;
  std::string Out = Folder.File("song.wav");
  TSong Song;
  TMemoryLog Log;
  TWavExporter Exporter{Song, Log};
};

TEST_F(WavExporterFiles, ASuccessLogsTheSettingsAndEveryStep) {
  std::vector<std::pair<TWavExporter::TStage, double>> progress;
  Exporter.SetProgress(
      [&](TWavExporter::TStage stage, double f) { progress.emplace_back(stage, f); });
  ASSERT_EQ(Exporter.ExportToWAV(Out, 1, 0, 0, false, 1), 0);
  EXPECT_EQ(Log.Lines,
            (TLines{"Starting export to WAV file at 48000 Hz, Mono, 16bit",
                    "Output to single file for all instruments", "Humanizing level: Near perfect",
                    "Song total playtime: 0:00:02", "Mixing channels...OK",
                    "Encoding audio file...OK", "Export to WAV file successful!",
                    // The click, resampled to 48 kHz, peaks a little below full scale.
                    "Peak level: -0.8 dBFS; clipped: none"}));
  EXPECT_EQ(Log.Opened, 1);
  EXPECT_EQ(Log.Closed, 1);
  EXPECT_FALSE(Song.FileBusy);
  const TWavContent wav = ReadWav(Out);
  EXPECT_EQ(wav.Rate, 48000);
  EXPECT_EQ(wav.Channels, 1);
  EXPECT_FALSE(wav.Float);
  // The last hit is on the 10th step, moved by up to 1 ms per step before it; its sample,
  // resampled to 48 kHz, rings out for about 70 frames.
  EXPECT_NEAR(wav.Frames(), 9 * 6000 + 70, 9 * 48 + 16);
  // The stages come in the log's order: mixing up to whole, then encoding from nothing.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().first, TWavExporter::TStage::Mixing);
  const auto encoding = std::find_if(progress.begin(), progress.end(), [](const auto& p) {
    return p.first == TWavExporter::TStage::Encoding;
  });
  ASSERT_NE(encoding, progress.begin());
  ASSERT_NE(encoding, progress.end());
  EXPECT_EQ(*std::prev(encoding), std::make_pair(TWavExporter::TStage::Mixing, 1.0));
  EXPECT_EQ(*encoding, std::make_pair(TWavExporter::TStage::Encoding, 0.0));
  EXPECT_TRUE(std::all_of(encoding, progress.end(),
                          [](const auto& p) { return p.first == TWavExporter::TStage::Encoding; }));
  EXPECT_EQ(progress.back(), std::make_pair(TWavExporter::TStage::Encoding, 1.0));
}

TEST_F(WavExporterFiles, RowsOutOfRangeCountAsTheDefaultRows) {
  ASSERT_EQ(Exporter.ExportToWAV(Out, 4, -1, 7, false, 5), 0);
  EXPECT_EQ(Log.Lines[0], "Starting export to WAV file at 44100 Hz, Stereo, 32bit");
  EXPECT_EQ(Log.Lines[2], "Humanizing level: Machine");
  const TWavContent wav = ReadWav(Out);
  EXPECT_EQ(wav.Rate, 44100);
  EXPECT_EQ(wav.Channels, 2);
  EXPECT_TRUE(wav.Float);
}

// A missing file logs one line, with the number of hits it silenced, however often it is
// played; the first failure fails the rest of the run, so later files of a split export are
// mixed but not written.
TEST_F(WavExporterFiles, AMissingSampleFailsTheRunWithALinePerFile) {
  const std::string kickGone = "Sample file not found: " + Kick;
  const std::string snareGone = "Sample file not found: " + Snare;
  fs::remove(Kick);
  EXPECT_EQ(Export(false), -1);
  EXPECT_EQ(Log.Lines,
            (TLines{"Starting export to WAV file at 44100 Hz, Stereo, 32bit",
                    "Output to single file for all instruments", "Humanizing level: Machine",
                    "Song total playtime: 0:00:02", "Mixing channels...",
                    kickGone + " (2 hits silent)failed!", "Export to WAV file failed!"}));
  EXPECT_FALSE(fs::exists(Out));

  Log.Lines.clear();
  EXPECT_EQ(Export(true), -1);
  EXPECT_EQ(
      TLines(Log.Lines.begin() + 4, Log.Lines.end()),
      (TLines{"Mixing channels for instrument Kick...", kickGone + " (2 hits silent)failed!",
              "Mixing channels for instrument Snare...failed!", "Export to WAV file failed!"}));
  EXPECT_FALSE(fs::exists(Folder.File("song Snare.wav")));

  // Two files over three passes: a line each, in the order they are first played.
  fs::remove(Snare);
  Song.Sequence[0].Repeats = 3;
  Log.Lines.clear();
  EXPECT_EQ(Export(false), -1);
  EXPECT_EQ(TLines(Log.Lines.begin() + 4, Log.Lines.end()),
            (TLines{"Mixing channels...", kickGone + " (6 hits silent)",
                    snareGone + " (6 hits silent)failed!", "Export to WAV file failed!"}));

  // A single hit.
  TDrumPattern& once = AddPattern(Song, 120, 16, 4, 4, {0});
  once.SetTrackSingleHit(0, 5, 127);
  Song.ClearSequence();
  Song.InsertSequenceEntry(0, 1, 1);
  Log.Lines.clear();
  EXPECT_EQ(Export(false), -1);
  EXPECT_EQ(TLines(Log.Lines.begin() + 4, Log.Lines.end()),
            (TLines{"Mixing channels...", kickGone + " (1 hit silent)failed!",
                    "Export to WAV file failed!"}));
}

TEST_F(WavExporterFiles, SplitExportWritesOneFilePerUsedInstrument) {
  AddInstrument(Song, "Cowbell", Kick);  // used by no track
  // A "/" in a name must not lead the file into another folder.
  Song.Instruments[1]->Name = "Snare/Rim";
  ASSERT_EQ(Export(true), 0);
  EXPECT_EQ(TLines(Log.Lines.begin() + 1, Log.Lines.end()),
            (TLines{"Output to one file per instrument", "Humanizing level: Machine",
                    "Song total playtime: 0:00:02", "Mixing channels for instrument Kick...OK",
                    "Encoding audio file for instrument Kick...OK",
                    "Mixing channels for instrument Snare/Rim...OK",
                    "Encoding audio file for instrument Snare/Rim...OK",
                    "Mixing channels for instrument Cowbell...OK",
                    "Encoding audio file for instrument Cowbell...nothing to encode!",
                    "Export to WAV file successful!",
                    "Peak level of song Kick.wav: 0.0 dBFS left, 0.0 dBFS right",
                    "Peak level of song Snare_Rim.wav: 0.0 dBFS left, 0.0 dBFS right"}));
  const int step = 5512;  // a sixteenth at 120 bpm, 44.1 kHz: 5512.5 frames
  const std::vector<TSpike> kick = Spikes(ReadWav(Folder.File("song Kick.wav")));
  ASSERT_EQ(kick.size(), 2u);
  EXPECT_EQ(kick[0].Frame, 0);
  EXPECT_EQ(kick[1].Frame, 8 * step + 4);
  const std::vector<TSpike> snare = Spikes(ReadWav(Folder.File("song Snare_Rim.wav")));
  ASSERT_EQ(snare.size(), 2u);
  EXPECT_EQ(snare[0].Frame, step + 1);  // 5512.5 rounds away from zero
  EXPECT_EQ(snare[1].Frame, 9 * step + 5);
  EXPECT_FALSE(fs::exists(Out));
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path), fs::directory_iterator()), 4);
  EXPECT_EQ(Exporter.FilesWritten(), 2);
}

TEST_F(WavExporterFiles, AnEmptySequenceWritesNothingAndSucceeds) {
  Song.ClearSequence();
  std::vector<std::pair<TWavExporter::TStage, double>> progress;
  Exporter.SetProgress(
      [&](TWavExporter::TStage stage, double f) { progress.emplace_back(stage, f); });
  EXPECT_EQ(Export(false), 0);
  // Nothing to mix or encode is both stages done, not a bar left short.
  EXPECT_EQ(progress,
            (std::vector<std::pair<TWavExporter::TStage, double>>{
                {TWavExporter::TStage::Mixing, 1.0}, {TWavExporter::TStage::Encoding, 1.0}}));
  EXPECT_EQ(TLines(Log.Lines.begin() + 3, Log.Lines.end()),
            (TLines{"Song total playtime: 0:00:00", "Mixing channels...OK",
                    "Encoding audio file...nothing to encode!", "Export to WAV file successful!"}));
  EXPECT_FALSE(fs::exists(Out));
  // A success that wrote nothing: callers can tell it from one that did.
  EXPECT_EQ(Exporter.FilesWritten(), 0);
  Song.InsertSequenceEntry(0, 0, 1);
  EXPECT_EQ(Export(false), 0);
  EXPECT_EQ(Exporter.FilesWritten(), 1);
}

TEST_F(WavExporterFiles, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  std::ofstream(Out) << "keep me";
  {
    TScriptedPrompt prompt({TPromptAnswer::No});
    EXPECT_EQ(Export(false), -1);
    ASSERT_EQ(prompt.Questions().size(), 1u);
    EXPECT_EQ(prompt.Questions()[0].Text,
              "File " + Out + " exists already. Do you want to overwrite it?");
    EXPECT_EQ(prompt.Questions()[0].Icon, TPromptIcon::Warning);
    EXPECT_EQ(prompt.Questions()[0].Buttons, TPromptButtons::YesNo);
  }
  EXPECT_EQ(TLines(Log.Lines.end() - 2, Log.Lines.end()),
            (TLines{"Encoding audio file...", "Export to WAV file failed!"}));
  EXPECT_EQ(Content(Out), "keep me");

  TScriptedPrompt prompt({TPromptAnswer::Yes});
  Log.Lines.clear();
  EXPECT_EQ(Export(false), 0);
  EXPECT_EQ(Spikes(ReadWav(Out)).size(), 4u);
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path), fs::directory_iterator()), 3);
}

TEST_F(WavExporterFiles, ASampleOfTheSongIsNeverOverwritten) {
  TScriptedPrompt prompt({TPromptAnswer::Yes});
  const std::string before = Content(Snare);
  EXPECT_EQ(Exporter.ExportToWAV(Snare, 0, 1, 1, false, 0), -1);
  EXPECT_EQ(TLines(Log.Lines.end() - 3, Log.Lines.end()),
            (TLines{"Encoding audio file...", "Not overwriting a sample file of the song: " + Snare,
                    "Export to WAV file failed!"}));
  EXPECT_TRUE(prompt.Questions().empty());
  EXPECT_EQ(Content(Snare), before);
}

TEST_F(WavExporterFiles, AnUnwritableFolderFailsTheEncodingAndSaysWhy) {
  Out = Folder.File("missing/song.wav");
  EXPECT_EQ(Export(false), -1);
  EXPECT_EQ(TLines(Log.Lines.end() - 2, Log.Lines.end()),
            (TLines{"Encoding audio file...failed! (No such file or directory)",
                    "Export to WAV file failed!"}));
  EXPECT_FALSE(fs::exists(Folder.Path / "missing"));
}

// A disk that fills up in the middle of the sound (here: a file size limit) fails the file with
// the system's reason, keeps the file it was to replace and leaves nothing behind.
TEST_F(WavExporterFiles, AWriteFailingMidwayKeepsTheOldFileAndSaysWhy) {
  std::ofstream(Out) << "keep me";
  TScriptedPrompt prompt({TPromptAnswer::Yes});
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 64 * 1024;  // the song takes 700 KB as stereo float
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = Export(false);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(
      TLines(Log.Lines.end() - 2, Log.Lines.end()),
      (TLines{"Encoding audio file...failed! (File too large)", "Export to WAV file failed!"}));
  EXPECT_EQ(Content(Out), "keep me");
  EXPECT_EQ(Entries(Folder.Path), (std::set<std::string>{"kick.wav", "snare.wav", "song.wav"}));
}

// Only a regular file is replaced, and through a symlink it is the file the link leads to. A
// device, a FIFO, a folder or a link to nothing is refused before anything is asked or written.
TEST_F(WavExporterFiles, OnlyARegularFileIsReplaced) {
  const fs::path regular = Folder.Path / "regular.wav";
  std::ofstream(regular) << "old";
  ASSERT_EQ(::mkfifo(Folder.File("fifo").c_str(), 0600), 0);
  fs::create_directory(Folder.Path / "folder");
  fs::create_symlink(regular, Folder.Path / "to-regular.wav");
  fs::create_symlink(Folder.Path / "fifo", Folder.Path / "to-fifo.wav");
  fs::create_symlink("/dev/null", Folder.Path / "to-null.wav");
  fs::create_symlink(Folder.Path / "nothing.wav", Folder.Path / "to-nothing.wav");
  struct TCase {
    std::string Name;
    std::string Kind;  // "" when it is replaced
  };
  const std::vector<TCase> cases = {
      {"to-regular.wav", ""},      {"fifo", "a FIFO"},     {"to-fifo.wav", "a FIFO"},
      {"to-null.wav", "a device"}, {"folder", "a folder"}, {"to-nothing.wav", "a link to nothing"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Out = Folder.File(c.Name);
    Log.Lines.clear();
    TScriptedPrompt prompt({TPromptAnswer::Yes});
    if (c.Kind.empty()) {
      ASSERT_EQ(Export(false), 0);
      EXPECT_EQ(prompt.Questions().size(), 1u);
      EXPECT_TRUE(fs::is_symlink(Out));
      EXPECT_EQ(Spikes(ReadWav(regular.string())).size(), 4u);
    } else {
      EXPECT_EQ(Export(false), -1);
      EXPECT_TRUE(prompt.Questions().empty());
      EXPECT_EQ(TLines(Log.Lines.end() - 3, Log.Lines.end()),
                (TLines{"Encoding audio file...", "Not overwriting " + Out + ": it is " + c.Kind,
                        "Export to WAV file failed!"}));
    }
  }
  EXPECT_TRUE(fs::is_fifo(Folder.Path / "fifo"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_empty(Folder.Path / "folder"));
  EXPECT_FALSE(fs::exists(Folder.Path / "nothing.wav"));
  EXPECT_EQ(
      Entries(Folder.Path),
      (std::set<std::string>{"fifo", "folder", "kick.wav", "regular.wav", "snare.wav",
                             "to-fifo.wav", "to-nothing.wav", "to-null.wav", "to-regular.wav"}));
}

// The song being exported and its samples are never written over, whatever name leads to them:
// the name itself, a symlink or a hard link.
TEST_F(WavExporterFiles, TheSongAndItsSamplesAreNeverOverwrittenThroughAnyName) {
  const fs::path songFile = Folder.Path / "song.rx";
  std::ofstream(songFile) << "RX10 the song";
  Song.FileName = songFile.string();
  fs::create_symlink(songFile, Folder.Path / "song-link.wav");
  fs::create_hard_link(songFile, Folder.Path / "song-hard.wav");
  fs::create_symlink(Snare, Folder.Path / "snare-link.wav");
  fs::create_hard_link(Kick, Folder.Path / "kick-hard.wav");
  const std::string kickBefore = Content(Kick), snareBefore = Content(Snare);
  struct TCase {
    std::string Name;
    std::string Line;
  };
  const std::vector<TCase> cases = {
      {"song.rx", "Not overwriting the song file: "},
      {"song-link.wav", "Not overwriting the song file: "},
      {"song-hard.wav", "Not overwriting the song file: "},
      {"snare-link.wav", "Not overwriting a sample file of the song: "},
      {"kick-hard.wav", "Not overwriting a sample file of the song: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedPrompt prompt({TPromptAnswer::Yes});
    Log.Lines.clear();
    EXPECT_EQ(Exporter.ExportToWAV(Folder.File(c.Name), 0, 1, 1, false, 0), -1);
    EXPECT_EQ(TLines(Log.Lines.end() - 2, Log.Lines.end()),
              (TLines{c.Line + Folder.File(c.Name), "Export to WAV file failed!"}));
    EXPECT_TRUE(prompt.Questions().empty());
  }
  EXPECT_EQ(Content(songFile.string()), "RX10 the song");
  EXPECT_EQ(Content(Kick), kickBefore);
  EXPECT_EQ(Content(Snare), snareBefore);
}

// The file is written under a name nobody can guess, created afresh: links planted under the
// names a writer might use lead nowhere.
TEST_F(WavExporterFiles, TheTemporaryFileIsNewAndUnguessable) {
  const fs::path victim = Folder.Path / "victim";
  std::ofstream(victim) << "precious";
  for (const char* planted : {"song.wav.part", "song.wav.tmp", "song.wav~", ".song.wav.part"})
    fs::create_symlink(victim, Folder.Path / planted);
  const std::string prefix = "song.wav.part-" + std::to_string(::getpid()) + "-";
  std::set<std::string> seen;
  Exporter.SetProgress([&](TWavExporter::TStage stage, double) {
    if (stage != TWavExporter::TStage::Encoding) return;
    for (const auto& entry : fs::directory_iterator(Folder.Path)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix)) continue;
      EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << name;
      seen.insert(name);
    }
  });
  TScriptedPrompt prompt({TPromptAnswer::Yes});
  ASSERT_EQ(Export(false), 0);
  ASSERT_EQ(Export(false), 0);
  // One file per export, each under its own name of ten letters after the process id.
  ASSERT_EQ(seen.size(), 2u);
  for (const std::string& name : seen) EXPECT_EQ(name.size(), prefix.size() + 10) << name;
  EXPECT_EQ(Content(victim.string()), "precious");
  EXPECT_EQ(Spikes(ReadWav(Out)).size(), 4u);
  EXPECT_EQ(Entries(Folder.Path),
            (std::set<std::string>{".song.wav.part", "kick.wav", "snare.wav", "song.wav",
                                   "song.wav.part", "song.wav.tmp", "song.wav~", "victim"}));
}

// While a file operation runs or the song plays, nothing happens and -1 tells the caller so.
TEST_F(WavExporterFiles, BusyOrPlayingSongsAreRefused) {
  Song.FileBusy = true;
  EXPECT_EQ(Export(false), -1);
  EXPECT_TRUE(Song.FileBusy);
  Song.FileBusy = false;
  Song.Playing = true;
  EXPECT_EQ(Export(false), -1);
  Song.Playing = false;
  EXPECT_TRUE(Log.Lines.empty());
  EXPECT_EQ(Log.Opened, 0);
  EXPECT_FALSE(fs::exists(Out));
}

// Whether a hit fails depends on the slot picked at random: the mix must write exactly the
// choices it checked, or a run that logged no failure could still fail while writing.
TEST_F(WavExporterFiles, TheFileHoldsTheRandomChoicesThatWereChecked) {
  const std::string gone = Folder.File("gone.wav");
  WriteClick(gone, 44100);
  ASSERT_EQ(Song.Instruments[0]->LoadSample(1, gone), 0);
  fs::remove(gone);
  int failed = 0;
  for (int run = 0; run < 40; ++run) {
    Log.Lines.clear();
    fs::remove(Out);
    const int result = Export(false);
    const bool missing =
        std::any_of(Log.Lines.begin(), Log.Lines.end(), [&](const std::string& line) {
          return line.starts_with("Sample file not found: " + gone);
        });
    failed += missing;
    ASSERT_EQ(result, missing ? -1 : 0) << run;
    // A written file adds its level line.
    ASSERT_EQ(Log.Lines.end()[missing ? -1 : -2],
              missing ? "Export to WAV file failed!" : "Export to WAV file successful!");
    // A failure shows while mixing; nothing is encoded after it.
    ASSERT_EQ(std::count(Log.Lines.begin(), Log.Lines.end(), "Encoding audio file...OK"),
              missing ? 0 : 1);
    ASSERT_EQ(fs::exists(Out), !missing);
  }
  // Both kick hits find the remaining sample in a quarter of the runs.
  EXPECT_GT(failed, 0);
  EXPECT_LT(failed, 40);
}

// A WAV file holds at most 4 GB (93 minutes of 96 kHz float stereo). A song that would sound
// beyond that fails instead of writing a broken file; silence beyond it is no reason to fail,
// nor to walk through billions of empty passes.
TEST_F(WavExporterFiles, SongsBeyondTheSizeOfAWavFile) {
  // Sixteen beats of sixteen whole-note steps at 1 bpm: a pass lasts 17 hours.
  TDrumPattern& endless = AddPattern(Song, 1, 1, 16, 16, {0});
  Song.ClearSequence();
  endless.SetTrackSingleHit(0, 0, 127);
  endless.SetTrackSingleHit(0, 40, 127);  // 2 hours 40 minutes in
  Song.InsertSequenceEntry(0, 1, 1);
  EXPECT_EQ(Exporter.ExportToWAV(Out, 3, 1, 1, false, 0), -1);
  EXPECT_EQ(TLines(Log.Lines.end() - 2, Log.Lines.end()),
            (TLines{"The song is too long for a WAV file in this format (4 GB at most)failed!",
                    "Export to WAV file failed!"}));
  EXPECT_FALSE(fs::exists(Out));

  // The first pattern's bar, then silence for as long as a song file can ask.
  AddPattern(Song, 120, 16, 4, 4, {});
  Song.ClearSequence();
  Song.InsertSequenceEntry(0, 0, 1);
  Song.InsertSequenceEntry(1, 2, 1);
  Song.Sequence[1].Repeats = std::numeric_limits<int>::max();
  Log.Lines.clear();
  EXPECT_EQ(Exporter.ExportToWAV(Out, 3, 1, 1, false, 0), 0);
  EXPECT_EQ(Log.Lines.end()[-2], "Export to WAV file successful!");
  EXPECT_LT(ReadWav(Out).Frames(), 2 * 96000);
}

TEST_F(WavExporterFiles, ARelativeNameCountsFromTheSongsFolderAndTheWorkingFolderStays) {
  const fs::path workingFolder = fs::current_path();
  Song.Folder = Folder.Path.string() + "/";
  ASSERT_EQ(Exporter.ExportToWAV("relative.wav", 0, 1, 1, false, 0), 0);
  EXPECT_EQ(ReadWav(Folder.File("relative.wav")).Rate, 44100);
  EXPECT_FALSE(fs::exists(workingFolder / "relative.wav"));
  EXPECT_EQ(fs::current_path(), workingFolder);
}

}  // namespace
