// Saving song files: the numbered backups, the oldest going to the trash, and a save that
// fails at any byte leaving the old file and its backups exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "SongFileTestSupport.h"
#include "model/StreamError.h"

using namespace song_file_test;

namespace {

// Name and content of every file in a folder.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadText(entry.path());
  }
  return files;
}

std::string Backup(int number) {
  return "beat.rx.~" + std::to_string(number) + "~";
}

void MakeSong(TSong& song) {
  song.Name = "Saved";
  song.AddPattern();
  song.Patterns[0]->AddTrack(0);
  song.Patterns[0]->SetTrackSingleHit(0, 3, 77);
  song.InsertSequenceEntry(0, 0, 4);
}

TEST_F(SongFileTest, BackupsRotateOldestFirstAndTheOldestGoesToTheTrash) {
  struct TCase {
    int NumBackups;
    bool Existing;             // a song file is there before the save
    std::set<int> Present;     // backups there before the save
    std::map<int, int> After;  // backup number -> the backup whose content it holds (0: the
                               // song file before the save)
    bool Trashed;              // backup 1 went to the trash
  };
  const std::vector<TCase> cases = {
      {5, true, {1, 2, 3, 4, 5}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, true},
      {5, true, {1, 2}, {{1, 1}, {2, 2}, {3, 0}}, false},
      {5, true, {2}, {{1, 0}, {2, 2}}, false},
      {5, true, {}, {{1, 0}}, false},
      {2, true, {1, 2}, {{1, 2}, {2, 0}}, true},
      {0, true, {1, 2}, {{1, 1}, {2, 2}}, false},
      {5, false, {1}, {{1, 1}}, false},
  };
  TSong song;
  MakeSong(song);
  const TBytes expected = TSongFile::ToBytes(song);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const fs::path folder = Root / ("case " + std::to_string(i));
    fs::create_directories(folder);
    fs::remove_all(TrashFiles().parent_path());
    if (c.Existing) WriteText(folder / "beat.rx", "backup 0");
    for (int b : c.Present) WriteText(folder / Backup(b), "backup " + std::to_string(b));

    song.SetNumBackups(c.NumBackups);
    ASSERT_EQ(song.SaveToFile((folder / "beat.rx").string()), 0);

    std::map<std::string, std::string> want;
    want["beat.rx"] = std::string(expected.begin(), expected.end());
    for (const auto& [number, from] : c.After) {
      want[Backup(number)] = "backup " + std::to_string(from);
    }
    EXPECT_EQ(Files(folder), want);
    if (c.Trashed) {
      ASSERT_TRUE(fs::exists(TrashFiles()));
      std::vector<std::string> trashed;
      for (const auto& [name, content] : Files(TrashFiles())) trashed.push_back(content);
      EXPECT_EQ(trashed, std::vector<std::string>{"backup 1"});
    } else {
      EXPECT_FALSE(fs::exists(TrashFiles()));
    }
  }
}

TEST_F(SongFileTest, ASaveFailingAtAnyByteLeavesTheOldFileAndBackups) {
  const fs::path folder = Root / "full disk";
  fs::create_directories(folder);
  TSong old;
  old.Name = "Old version";
  ASSERT_EQ(old.SaveToFile((folder / "beat.rx").string()), 0);
  for (int b = 1; b <= 5; ++b) WriteText(folder / Backup(b), "backup " + std::to_string(b));
  const std::map<std::string, std::string> before = Files(folder);

  TSong song;
  MakeSong(song);
  const std::size_t size = TSongFile::ToBytes(song).size();
  const std::string target = (folder / "beat.rx").string();
  for (const std::size_t failAt :
       {std::size_t{0}, std::size_t{1}, std::size_t{30}, size / 2, size - 1}) {
    SCOPED_TRACE("failing after " + std::to_string(failAt) + " bytes");
    TFileSink::FailAfter(static_cast<std::int64_t>(failAt), ENOSPC);
    try {
      song.SaveToFile(target);
      ADD_FAILURE() << "the save succeeded";
    } catch (const EStreamError& error) {
      EXPECT_EQ(error.what(), "Cannot write " + target + ": No space left on device");
    }
    EXPECT_FALSE(song.FileBusy);
    EXPECT_EQ(Files(folder), before);
  }
  EXPECT_FALSE(fs::exists(TrashFiles()));

  TFileSink::FailAfter(size, ENOSPC);  // exactly enough room
  ASSERT_EQ(song.SaveToFile(target), 0);
  EXPECT_EQ(ReadAll(target), TSongFile::ToBytes(song));
  EXPECT_EQ(ReadText(folder / Backup(5)), before.at("beat.rx"));
}

TEST_F(SongFileTest, SavingWhereNoFileCanBeMadeFailsClearly) {
  WriteText(Root / "plain file", "not a folder");
  const std::string target = (Root / "plain file" / "beat.rx").string();
  TSong song;
  try {
    song.SaveToFile(target);
    ADD_FAILURE() << "saved below a file";
  } catch (const EStreamError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create " + target + ": Not a directory");
  }
  EXPECT_FALSE(song.FileBusy);
}

TEST_F(SongFileTest, AReadOnlySongFileOrFolderIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes whatever the permission bits say";
  TSong song;
  MakeSong(song);
  const fs::path lockedFile = Root / "file" / "beat.rx";
  WriteText(lockedFile, "keep");
  fs::permissions(lockedFile, fs::perms::owner_read);
  const fs::path lockedFolder = Root / "folder";
  WriteText(lockedFolder / "beat.rx", "keep");
  fs::permissions(lockedFolder, fs::perms::owner_read | fs::perms::owner_exec);
  for (const fs::path& target : {lockedFile, lockedFolder / "beat.rx"}) {
    try {
      song.SaveToFile(target.string());
      ADD_FAILURE() << "saved " << target;
    } catch (const EStreamError& error) {
      EXPECT_NE(std::string(error.what()).find(target.string() + ": Permission denied"),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(Files(target.parent_path()),
              (std::map<std::string, std::string>{{"beat.rx", "keep"}}));
  }
}

TEST_F(SongFileTest, SaveSetsFileNameFolderAndCurrentDirectory) {
  TSong song;
  EXPECT_EQ(song.SaveToFile(""), -1);  // never saved: nothing to save to

  const fs::path folder = Root / "Mein Ordner €";
  fs::create_directories(folder);
  const fs::path file = folder / "Lied ä.rx";
  ASSERT_EQ(song.SaveToFile(file.string()), 0);
  EXPECT_EQ(song.FileName, file.string());
  EXPECT_EQ(song.Folder, folder.string() + "/");
  EXPECT_EQ(fs::current_path(), folder);

  fs::current_path(Root);
  song.Name = "Second";
  ASSERT_EQ(song.SaveToFile(""), 0);
  EXPECT_EQ(song.FileName, file.string());
  EXPECT_EQ(fs::current_path(), folder);
  EXPECT_EQ(ReadAll(file), TSongFile::ToBytes(song));
  EXPECT_TRUE(fs::exists(folder / "Lied ä.rx.~1~"));

  // A relative name is taken from the current directory.
  ASSERT_EQ(song.SaveToFile("relative.rx"), 0);
  EXPECT_EQ(song.FileName, (folder / "relative.rx").string());

  song.Playing = true;
  EXPECT_EQ(song.SaveToFile(""), -1);
  song.Playing = false;
  song.FileBusy = true;
  EXPECT_EQ(song.SaveToFile(""), -1);
  song.FileBusy = false;
  EXPECT_EQ(Files(folder).size(), 3u);
}

}  // namespace
