// Saving song files: the numbered backups, the oldest going to the trash, and a save that
// fails at any byte leaving the old file and its backups exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "SongFileTestSupport.h"
#include "model/FileSteps.h"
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
      // A gap left by an interrupted rotation closes; the song file is still the newest.
      {5, true, {2}, {{1, 2}, {2, 0}}, false},
      {5, true, {1, 2, 4, 5}, {{1, 1}, {2, 2}, {3, 4}, {4, 5}, {5, 0}}, false},
      {5, true, {2, 3, 4, 5}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, false},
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

TEST_F(SongFileTest, SaveSetsFileNameAndFolderAndLeavesTheWorkingDirectory) {
  TSong song;
  EXPECT_EQ(song.SaveToFile(""), -1);  // never saved: nothing to save to

  const fs::path folder = Root / "Mein Ordner €";
  fs::create_directories(folder);
  const fs::path file = folder / "Lied ä.rx";
  fs::current_path(Root);
  ASSERT_EQ(song.SaveToFile(file.string()), 0);
  EXPECT_EQ(song.FileName, file.string());
  EXPECT_EQ(song.Folder, folder.string() + "/");
  EXPECT_EQ(fs::current_path(), Root);

  song.Name = "Second";
  ASSERT_EQ(song.SaveToFile(""), 0);
  EXPECT_EQ(song.FileName, file.string());
  EXPECT_EQ(fs::current_path(), Root);
  EXPECT_EQ(ReadAll(file), TSongFile::ToBytes(song));
  EXPECT_TRUE(fs::exists(folder / "Lied ä.rx.~1~"));

  // A relative name is taken from the working directory.
  fs::current_path(folder);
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

// Song files named "v<age>" standing for versions of one song: the higher, the newer.
TBytes Version(int age) {
  TSong song;
  song.Name = "v" + std::to_string(age);
  return TSongFile::ToBytes(song);
}

int AgeOf(const fs::path& file) {
  const TBytes bytes = ReadAll(file);
  const std::string name = TSongFile::Parse(bytes).Name;  // throws for a damaged file
  return std::stoi(name.substr(1));
}

// What a save of version `newAge` over version `oldAge` may leave at any instant: the song
// file holding one of the two complete versions, the backups older to newer by number with at
// most one number missing, the old version kept somewhere, the new one in no backup.
void ExpectSound(const fs::path& folder, int oldAge, int newAge, int numBackups) {
  const int song = AgeOf(folder / "beat.rx");
  EXPECT_TRUE(song == oldAge || song == newAge) << "the song file holds v" << song;
  std::vector<int> numbers;
  std::vector<int> ages;
  for (int b = 1; b <= numBackups; ++b) {
    if (!fs::exists(folder / Backup(b))) continue;
    numbers.push_back(b);
    ages.push_back(AgeOf(folder / Backup(b)));
  }
  for (std::size_t i = 1; i < ages.size(); ++i) {
    EXPECT_LT(ages[i - 1], ages[i]) << "backups " << numbers[i - 1] << " and " << numbers[i];
  }
  const int missing = numbers.empty() ? 0 : numbers.back() - static_cast<int>(numbers.size());
  EXPECT_LE(missing, 1) << "backup numbers missing below the newest";
  if (!ages.empty()) {
    EXPECT_LT(ages.back(), newAge);
  }
  if (song == newAge && numBackups > 0) {
    ASSERT_FALSE(ages.empty());
    EXPECT_EQ(ages.back(), oldAge) << "the old version is gone";
  }
}

// Runs one save in a child process that dies just before file step `killAt` (counting from
// 0), as a kill or a power cut would: nothing after it runs, not even clean-up. Returns false
// when the save finished before that step.
bool SaveKilledAt(const fs::path& file, int newAge, int numBackups, int killAt) {
  const pid_t child = ::fork();
  if (child == 0) {
    int step = 0;
    TFileSteps::SetHook([&step, killAt](const std::string&) {
      if (step++ == killAt) ::_exit(3);
    });
    TSong song;
    song.Name = "v" + std::to_string(newAge);
    song.SetNumBackups(numBackups);
    try {
      ::_exit(song.SaveToFile(file.string()) == 0 ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 1);
  EXPECT_NE(WEXITSTATUS(status), 2);
  return WEXITSTATUS(status) == 3;
}

TEST_F(SongFileTest, ASaveKilledAtAnyStepKeepsTheSongAndTheBackupsInOrder) {
  struct TCase {
    int NumBackups;
    std::set<int> Present;  // backups before the save, older by number
  };
  const std::vector<TCase> cases = {
      {5, {1, 2, 3, 4, 5}}, {5, {2, 3, 4, 5}}, {5, {1, 2, 4, 5}}, {5, {1, 2}}, {5, {}},
      {2, {1, 2}},          {1, {1}},          {0, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    const fs::path folder = Root / ("case " + std::to_string(i));
    const fs::path file = folder / "beat.rx";
    int steps = 0;
    for (int killAt = 0;; ++killAt) {
      SCOPED_TRACE("case " + std::to_string(i) + ", killed before step " + std::to_string(killAt));
      fs::remove_all(folder);
      fs::create_directories(folder);
      int age = 1;
      for (int b : c.Present) WriteAll(folder / Backup(b), Version(age++));
      const int oldAge = age;
      WriteAll(file, Version(oldAge));

      const bool killed = SaveKilledAt(file, oldAge + 1, c.NumBackups, killAt);
      ExpectSound(folder, oldAge, oldAge + 1, c.NumBackups);

      // The next save finds things in order, removes what the killed one left behind, and
      // still keeps the versions in order.
      const int current = AgeOf(file);
      TSong next;
      next.Name = "v" + std::to_string(oldAge + 2);
      next.SetNumBackups(c.NumBackups);
      ASSERT_EQ(next.SaveToFile(file.string()), 0);
      EXPECT_EQ(AgeOf(file), oldAge + 2);
      for (const auto& [name, content] : Files(folder)) {
        EXPECT_EQ(name.find("~saving"), std::string::npos) << name;
      }
      ExpectSound(folder, current, oldAge + 2, c.NumBackups);
      if (!killed) break;
      ++steps;
    }
    // Every step of a save was tried: writing, flushing, each rename and link.
    EXPECT_GE(steps, c.NumBackups > 0 && !c.Present.empty() ? 4 : 3) << "case " << i;
  }
}

TEST_F(SongFileTest, LeftoversOfSavesWhoseProcessIsGoneAreRemoved) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const fs::path folder = Root / "songs";
  const std::string dead = "beat.rx.~saving" + std::to_string(gone) + "-0~";
  const std::string deadRetry = "beat.rx.~saving" + std::to_string(gone) + "-7~";
  const std::string alive = "beat.rx.~saving" + std::to_string(::getppid()) + "-0~";
  const std::vector<std::string> kept = {alive, "beat.rx.~savingx-0~", "beat.rx.~saving-0~",
                                         "other.rx.~saving" + std::to_string(gone) + "-0~",
                                         "beat.rx.~1~"};
  for (const std::string& name : kept) WriteText(folder / name, "keep");
  WriteText(folder / dead, "partial");
  WriteText(folder / deadRetry, "partial");

  TSong song;
  song.SetNumBackups(0);
  ASSERT_EQ(song.SaveToFile((folder / "beat.rx").string()), 0);
  std::set<std::string> names;
  for (const auto& [name, content] : Files(folder)) names.insert(name);
  std::set<std::string> want(kept.begin(), kept.end());
  want.insert("beat.rx");
  EXPECT_EQ(names, want);
}

// A backup the trash refuses keeps its number and the rotation takes the next oldest instead,
// so the backups stay in age order around it. (A disk without a trash refuses them all:
// SongFileBackups_test.cpp, which runs on Windows too.)
TEST_F(SongFileTest, ABackupTheTrashRefusesIsSkippedAndTheNextOldestGoes) {
  // Every name the trash would give backup 1 is taken; the other backups' names are free.
  const fs::path info = TrashFiles().parent_path() / "info";
  fs::create_directories(info);
  fs::create_directories(TrashFiles());
  WriteText(info / (Backup(1) + ".trashinfo"), "");
  for (int n = 2; n < 1000; ++n)
    WriteText(info / (Backup(1) + "." + std::to_string(n) + ".trashinfo"), "");
  const fs::path folder = Root / "songs";
  fs::create_directories(folder);
  for (int b = 1; b <= 3; ++b) WriteText(folder / Backup(b), "backup " + std::to_string(b));
  WriteText(folder / "beat.rx", "backup 0");

  TSong song;
  song.SetNumBackups(3);
  ASSERT_EQ(song.SaveToFile((folder / "beat.rx").string()), 0);
  const TBytes saved = TSongFile::ToBytes(song);
  EXPECT_EQ(Files(folder), (std::map<std::string, std::string>{
                               {"beat.rx", std::string(saved.begin(), saved.end())},
                               {Backup(1), "backup 1"},
                               {Backup(2), "backup 3"},
                               {Backup(3), "backup 0"}}));
  EXPECT_EQ(Files(TrashFiles()), (std::map<std::string, std::string>{{Backup(2), "backup 2"}}));
  EXPECT_EQ(song.SaveNotice, "The trash refused the oldest backup of beat.rx: it was kept");

  // The next save finds it refused again, and the next oldest goes.
  ASSERT_EQ(song.SaveToFile((folder / "beat.rx").string()), 0);
  EXPECT_EQ(Files(folder)[Backup(1)], "backup 1");
  EXPECT_EQ(Files(folder)[Backup(2)], "backup 0");
  EXPECT_EQ(Files(TrashFiles()).size(), 2u);
}

TEST_F(SongFileTest, ASongUnderANameThatIsNotTextIsSavedBackInPlace) {
  // Latin-1 bytes, as older systems name files: not valid UTF-8.
  const fs::path folder = Root / std::string("Lieder \xe4");
  const fs::path file = folder / std::string("B\xe4sse \xff.rx");
  fs::create_directories(folder);
  TSong song;
  song.Name = "First";
  ASSERT_EQ(song.SaveToFile(file.string()), 0);

  TSong loaded;
  ASSERT_EQ(loaded.LoadFromFile(file.string()), 0);
  EXPECT_EQ(loaded.FileName, file.string());
  EXPECT_EQ(loaded.Folder, folder.string() + "/");
  loaded.Name = "Second";
  ASSERT_EQ(loaded.SaveToFile(""), 0);
  EXPECT_EQ(ReadAll(file), TSongFile::ToBytes(loaded));
  EXPECT_EQ(ReadAll(file.string() + ".~1~"), TSongFile::ToBytes(song));
  EXPECT_EQ(Files(folder).size(), 2u);
}

}  // namespace
