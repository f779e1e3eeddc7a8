// Names beyond ASCII, from the command line to the disk and back: a song in a folder named in
// several scripts renders, exports MIDI and is saved, each file under exactly the name typed,
// relative to where the command started or absolute. Windows keeps names as UTF-16 and the
// program as UTF-8, so a single conversion through the ANSI code page garbles them there.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RenderCommandFixture.h"

using namespace cli_test;

namespace {

// Text and names as the program takes them on its command line and prints them: UTF-8.
std::string Text(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

std::string Utf8(const fs::path& path) {
  return Text(path.u8string());
}

// The names in `folder`, as UTF-8.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(Utf8(entry.path().filename()));
  return names;
}

// Runs the commands from `folder`, as a user in it would.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : Previous(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingFolder() { fs::current_path(Previous); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path Previous;
};

class OutputName : public RenderCommand {};

}  // namespace

TEST_F(OutputName, NamesBeyondAsciiAreWrittenAndFoundAsTyped) {
  // Accents, a letter with no upper case, and a CJK letter (beyond every Western code page).
  const fs::path songs = Folder / u8"Mes Données Ü";
  const fs::path out = Folder / u8"Beats ß 音";
  fs::create_directories(out);
  fs::copy(DemoSong.parent_path(), songs, fs::copy_options::recursive);
  const std::set<std::string> demoFiles = Names(songs);
  const std::string song = Utf8(songs / "demo.rx");
  WorkingFolder working(songs);

  // Rendered from the song's folder to a name relative to it: every sample is found.
  // (One pass of the first pattern, which plays most of the kit, keeps the test short.)
  TRun run = Run({"render", song, "-o", Text(u8"démo Ü.wav"), "--pattern", "0", "--bits", "16"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.find("Sample file not found"), std::string::npos) << run.Out;
  EXPECT_GT(ReadFormat(songs / u8"démo Ü.wav").Seconds, 2.0);

  // Split by instrument into another such folder: the instruments' names join the typed one.
  run = Run({"render", song, "-o", Utf8(out / u8"Grüße 音.wav"), "--pattern", "0", "--split"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(ReadFormat(out / u8"Grüße 音 Kick.wav").Channels, 2);
  EXPECT_NE(run.Out.find("Peak level of " + Text(u8"Grüße 音 Kick.wav") + ": "), std::string::npos)
      << run.Out;

  // MIDI, and its line names the file written.
  run = Run({"midi", song, "-o", Utf8(out / u8"Grüße 音.mid")});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_NE(run.Out.find("Wrote " + Utf8(out / u8"Grüße 音.mid") + ": "), std::string::npos)
      << run.Out;
  EXPECT_EQ(ReadText(out / u8"Grüße 音.mid").substr(0, 4), "MThd");

  // Saved: that MIDI file played by the song's kit, into a song beside the kit.
  run = Run(
      {"import-midi", Utf8(out / u8"Grüße 音.mid"), "--kit", song, "-o", Text(u8"Grüße 音.rx")});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  run = Run({"info", Utf8(songs / u8"Grüße 音.rx"), "--json"});
  ASSERT_EQ(run.Status, 0) << run.Out << run.Err;
  const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
  // Named after the MIDI file; song files hold text in Windows-1252, which has no CJK letters.
  EXPECT_EQ(info["name"].toString(), QString::fromStdString(Text(u8"Grüße ?")));
  EXPECT_GT(info["instruments"].toArray().size(), 0);
  EXPECT_TRUE(info["missingSamples"].toArray().isEmpty()) << run.Out;

  // Nothing else was written, under a garbled name or any other.
  std::set<std::string> written = Names(songs);
  for (const std::string& name : demoFiles) written.erase(name);
  EXPECT_EQ(written, (std::set<std::string>{Text(u8"démo Ü.wav"), Text(u8"Grüße 音.rx")}));
  std::set<std::string> inOut = Names(out);
  std::erase_if(inOut, [](const std::string& name) {
    return name.starts_with(Text(u8"Grüße 音 ")) && name.ends_with(".wav");
  });
  EXPECT_EQ(inOut, (std::set<std::string>{Text(u8"Grüße 音.mid")}));
}
