// `ruxbeat-cli info`: the JSON description of a song, the text summary, and the exit status
// for every kind of failure. FIFOs and file names that are not text, which only POSIX systems
// have: InfoCommand_posix_test.cpp.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InfoCommandFixture.h"

using namespace cli_test;

namespace {

// A PCM WAV header for 16-bit frames, then `frames` x `channels` zero frames.
std::string Wav(int channels, int rate, int frames) {
  // Builds the 44-byte header: RIFF size 36 + data, a 16-byte fmt chunk, format 1, channels, rate,
  // byte rate, block align and 16 bits. Wav(33, 44100, 100) gives data 6600, RIFF size 6636, byte
  // rate 2910600 and block align 66.
  TSongBytes wav;
  // Two bytes per sample: Wav(1, 1000, 1600000) holds 3,200,000 bytes of silence.
  const int data = frames * channels * 2;
  wav.Raw("RIFF").Int(36 + data).Raw("WAVEfmt ").Int(16);
  // The channel count is written as one byte followed by a zero, so only counts up to 255 can be
  // expressed.
  wav.Raw(std::string("\x01\x00", 2)).Raw(std::string(1, static_cast<char>(channels)) + '\0');
  wav.Int(rate).Int(rate * channels * 2);
  wav.Raw(std::string(1, static_cast<char>(channels * 2)) + '\0').Raw(std::string("\x10\x00", 2));
  wav.Raw("data").Int(data).Raw(std::string(static_cast<std::size_t>(data), '\0'));
  return wav.Bytes;
}

}  // namespace

// Comparing the sorted key sets makes an added or missing key fail the test, not only a wrong
// value.
TEST_F(InfoCommand, JsonDescribesTheWholeSong) {
  const TRun run = Run({"info", Song.string(), "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  QJsonParseError error;
  const QJsonObject song =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;

  EXPECT_EQ(Keys(song), (QStringList{"instruments", "missingSampleReasons", "missingSamples",
                                     "name", "patterns", "sequence", "totalPlaytime"}));
  // The fixture wrote the name with the single byte 0xE9; the JSON must carry it as the UTF-8
  // "Café".
  EXPECT_EQ(song["name"].toString(), QString::fromUtf8("Café"));

  const QJsonObject kick = song["instruments"].toArray()[0].toObject();
  EXPECT_EQ(Keys(kick),
            (QStringList{"color", "midiNote", "name", "pickRandom", "samples", "volume"}));
  EXPECT_EQ(kick["name"].toString(), "Kick");
  EXPECT_EQ(kick["volume"].toInt(), 80);
  // The default of true makes a missing or non-boolean "pickRandom" fail.
  EXPECT_EQ(kick["pickRandom"].toBool(true), false);
  // JSON numbers come back as doubles; 0x00FF8040 is 16744512.
  EXPECT_EQ(kick["color"].toDouble(), 0x00FF8040);
  EXPECT_EQ(kick["midiNote"].toInt(), 36);
  QJsonArray samples;
  // "kit\\kick.wav" is resolved against the song's folder. The slot that held "gone.wav" comes
  // back empty, and that path is listed under missingSamples instead.
  samples.append(QString::fromStdString((Folder / "kit" / "kick.wav").string()));
  for (int slot = 1; slot < 10; ++slot) samples.append("");
  EXPECT_EQ(kick["samples"].toArray(), samples);
  EXPECT_EQ(song["missingSamples"].toArray(),
            QJsonArray{QString::fromStdString((Folder / "gone.wav").string())});
  EXPECT_EQ(song["missingSampleReasons"].toArray(), QJsonArray{"not found"});

  const QJsonObject verse = song["patterns"].toArray()[0].toObject();
  EXPECT_EQ(Keys(verse), (QStringList{"beatType", "beats", "duration", "name", "stepCount",
                                      "stepsPerBeat", "tempo", "tracks"}));
  // 90 bpm makes a beat 2/3 s; four beats give 8/3 s, which reads back as 2.6666667 once held in
  // single precision.
  EXPECT_EQ(verse["tempo"].toInt(), 90);
  EXPECT_EQ(verse["stepCount"].toInt(), 16);
  // Single-precision values as their shortest decimals.
  EXPECT_EQ(verse["duration"].toDouble(), 2.6666667);
  const QJsonArray tracks = verse["tracks"].toArray();
  ASSERT_EQ(tracks.size(), 2);
  EXPECT_EQ(tracks[0].toObject()["instrument"].toInt(), 0);
  const QJsonArray hits = tracks[0].toObject()["hits"].toArray();
  ASSERT_EQ(hits.size(), 2);  // the tuplet's second step is not listed
  EXPECT_EQ(Keys(hits[0].toObject()),
            (QStringList{"numHits", "patternLength", "step", "velocities"}));
  // Velocities are always nine entries, zero-padded after the hits given.
  EXPECT_EQ(hits[0].toObject()["step"].toInt(), 0);
  EXPECT_EQ(hits[0].toObject()["velocities"].toArray(), Ints({100, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The tuplet written at step 4: three hits spread over a length of 2.
  EXPECT_EQ(hits[1].toObject()["step"].toInt(), 4);
  EXPECT_EQ(hits[1].toObject()["numHits"].toInt(), 3);
  EXPECT_EQ(hits[1].toObject()["patternLength"].toInt(), 2);
  EXPECT_EQ(hits[1].toObject()["velocities"].toArray(), Ints({10, 20, 30, 0, 0, 0, 0, 0, 0}));
  // The track written with instrument -1 keeps that value and has no hits.
  EXPECT_EQ(tracks[1].toObject()["instrument"].toInt(), -1);
  EXPECT_TRUE(tracks[1].toObject()["hits"].toArray().isEmpty());

  const QJsonObject entry = song["sequence"].toArray()[0].toObject();
  EXPECT_EQ(Keys(entry), (QStringList{"pattern", "playtime", "repeats"}));
  EXPECT_EQ(entry["repeats"].toInt(), 2);
  // Two repeats of 8/3 s give 16/3 s, 5.3333335 in single precision. With one entry, the total
  // equals it.
  EXPECT_EQ(entry["playtime"].toDouble(), 5.3333335);
  EXPECT_EQ(song["totalPlaytime"].toDouble(), 5.3333335);
}

// In the step grid the single hit shows as "x" at step 0 and the tuplet as "T-" at steps 4 and 5.
// The missing sample goes to stderr as its path, then the path again, indented, with its reason.
TEST_F(InfoCommand, TextSummaryWithTheMissingSamplesOnStderr) {
  const TRun run = Run({"info", Song.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Song \"Café\""), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("x...T-.........."), std::string::npos) << run.Out;
  const std::string gone = (Folder / "gone.wav").string();
  EXPECT_EQ(run.Err,
            "Failed to load the following samples: \n\n" + gone + "\n  " + gone + ": not found\n");
}

TEST_F(InfoCommand, ExitStatusSaysWhatWentWrong) {
  // sound.rx is a WAV header and not a song. cut.rx keeps only the first 30 bytes of a valid song,
  // so the instrument count it still holds promises more than remains.
  std::ofstream(Folder / "sound.rx", std::ios::binary) << "RIFF\x24\0\0\0WAVE";
  std::ofstream(Folder / "cut.rx", std::ios::binary) << ReadText(Song).substr(0, 30);
  struct TCase {
    std::vector<std::string> Args;
    int Status;
    std::string Err;  // the start of stderr
  };
  // Status 1 means the song could not be opened or read; 2 means the command line was wrong. No
  // case prints anything on stdout.
  const std::vector<TCase> cases = {
      {{"info", (Folder / "sound.rx").string()},
       1,
       (Folder / "sound.rx").string() + ": not a song file\n"},
      {{"info", (Folder / "cut.rx").string(), "--json"},
       1,
       (Folder / "cut.rx").string() +
           ": instrument count 1 at byte 12 is more than the rest of the file holds\n"},
      {{"info", (Folder / "none.rx").string()},
       1,
       "Cannot open " + (Folder / "none.rx").string() + ": No such file or directory"},
      {{"info"},
       2,
       "ruxbeat-cli info: Missing SONG.rx.\n\nUsage: ruxbeat-cli info SONG.rx [--json]\n"},
      {{"info", Song.string(), "other.rx"},
       2,
       "ruxbeat-cli info: Unexpected argument 'other.rx'.\n\nUsage:"},
      {{"info", Song.string(), "--yaml"}, 2, "ruxbeat-cli info: Unknown option 'yaml'.\n\nUsage:"},
      {{"info", Song.string(), "--json", "--json"},
       2,
       "ruxbeat-cli info: Option '--json' given more than once.\n\nUsage:"},
  };
  for (const TCase& c : cases) {
    const TRun run = Run(c.Args);
    EXPECT_EQ(run.Status, c.Status) << c.Err;
    // rfind at position 0 returns 0 only when stderr starts with the expected text.
    EXPECT_EQ(run.Err.rfind(c.Err, 0), 0u) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

// Each sample slot holds a file that fails to load in a different way. The reasons must come back
// in slot order, paired with their paths.
TEST_F(InfoCommand, EachSampleThatDoesNotLoadSaysWhy) {
  struct TCase {
    std::string File;  // in the song's folder
    std::string Reason;
  };
  std::ofstream(Folder / "text.wav") << "not a sound";
  // 33 channels: more than a decoded sound may have, while still valid in the header.
  std::ofstream(Folder / "wide.wav", std::ios::binary) << Wav(33, 44100, 100);
  // 1,600 s at 1 kHz: more than a decoded sound may hold once brought to 44.1 kHz.
  std::ofstream(Folder / "long.wav", std::ios::binary) << Wav(1, 1000, 1600000);
  // A directory named like a sample is refused as "not a file".
  fs::create_directories(Folder / "folder.wav");
  const std::vector<TCase> cases = {
      {"gone.wav", "not found"},         {"text.wav", "not audio or damaged"},
      {"wide.wav", "too many channels"}, {"long.wav", "too long"},
      {"folder.wav", "not a file"},
  };
  TSongBytes song;
  song.Raw("RX10").Str("Reasons").Int(1).Str("Kit");
  for (const TCase& c : cases) song.Str(c.File);
  // The remaining slots, up to ten, stay empty and so are not reported.
  for (std::size_t slot = cases.size(); slot < 10; ++slot) song.Str("");
  song.Raw(std::string(1, '\1')).Int(100).Int(0).Int(0).Int(0).Int(0);
  song.WriteTo(Folder / "reasons.rx");

  const TRun run = Run({"info", (Folder / "reasons.rx").string(), "--json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
  QJsonArray paths;
  QJsonArray reasons;
  // Expected paths and reasons are built in the same case order, so a reordered report fails the
  // comparison.
  for (const TCase& c : cases) {
    paths.append(QString::fromStdString((Folder / c.File).string()));
    reasons.append(QString::fromStdString(c.Reason));
  }
  EXPECT_EQ(json["missingSamples"].toArray(), paths);
  EXPECT_EQ(json["missingSampleReasons"].toArray(), reasons);
}
