// Sample paths as song files store them: relative to the song's folder with "\", and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SongFileTestSupport.h"
#include "model/SongPaths.h"

using namespace song_file_test;

namespace {

TEST(SongPaths, SamplesAreStoredRelativeToTheSongFolder) {
  struct TCase {
    std::string Sample, Folder, Stored;
  };
  const std::vector<TCase> cases = {
      {"/music/Songs/kick.wav", "/music/Songs/", "kick.wav"},
      {"/music/Songs/kit/deep/kick.wav", "/music/Songs/", "kit\\deep\\kick.wav"},
      {"/music/Samples/Kick.wav", "/music/Songs/", "..\\Samples\\Kick.wav"},
      {"/Kick.wav", "/music/Songs/", "..\\..\\Kick.wav"},
      {"/music/Songs/../Samples/./Kick.wav", "/music/Songs/", "..\\Samples\\Kick.wav"},
      {"/music/Samples/Kick.wav", "", "\\music\\Samples\\Kick.wav"},  // no folder: full path
      {"", "/music/Songs/", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(StoredSamplePath(c.Sample, c.Folder), c.Stored) << c.Sample << " from " << c.Folder;
  }
}

TEST(SongPaths, StoredPathsResolveAgainstTheSongFolder) {
  struct TCase {
    std::string Stored, Resolved;
  };
  const std::vector<TCase> cases = {
      {"kit\\Kick.wav", "/music/Songs/kit/Kick.wav"},
      {"..\\Samples\\x\\..\\Kick.wav", "/music/Samples/Kick.wav"},
      {"\\other\\Kick.wav", "/other/Kick.wav"},
      {"C:\\Samples\\Kick.wav", "C:\\Samples\\Kick.wav"},  // cannot exist here: kept as stored
      {"\\\\server\\share\\Kick.wav", "\\\\server\\share\\Kick.wav"},
      {"", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ResolveStoredPath(c.Stored, "/music/Songs/"), c.Resolved) << c.Stored;
  }
  EXPECT_EQ(PathFileName("C:\\Samples\\Kick.wav"), "Kick.wav");
  EXPECT_EQ(PathFileName("/music/Kick.wav"), "Kick.wav");
}

TEST_F(SongFileTest, FoldersDifferingInCaseAreOneOnlyWhenTheDiskSaysSo) {
  // On a case-sensitive disk "Songs" and "songs" are two folders: a Windows-style match would
  // store a path leading into the wrong one.
  fs::create_directories(Root / "Songs");
  fs::create_directories(Root / "songs");
  const std::string folder = (Root / "Songs").string() + "/";
  EXPECT_EQ(StoredSamplePath((Root / "songs" / "kick.wav").string(), folder),
            "..\\songs\\kick.wav");
  EXPECT_EQ(StoredSamplePath((Root / "Songs" / "kick.wav").string(), folder), "kick.wav");

  WriteText(Root / "songs" / "Kit" / "KICK.wav", "x");
  EXPECT_EQ(FindIgnoringCase((Root / "SONGS" / "kit" / "kick.WAV").string()),
            (Root / "songs" / "Kit" / "KICK.wav").string());
  EXPECT_EQ(FindIgnoringCase((Root / "songs" / "kit" / "snare.wav").string()), std::nullopt);
}

}  // namespace
