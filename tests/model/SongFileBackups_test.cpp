// Backups the trash refuses: Windows' Recycle Bin refuses files on many USB sticks and network
// drives (and under Wine always), a desktop trash those on a disk without one. Such a backup
// is an old version of the user's song: it is kept, never deleted for good.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/Song.h"
#include "model/SongFile.h"
#include "model/Trash.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadText(entry.path());
  return files;
}

std::string Backup(int number) {
  return "beat.rx.~" + std::to_string(number) + "~";
}

// A folder of its own, on a disk whose trash refuses files: the desktop trash's folders point
// nowhere (Windows ignores them: its Recycle Bin is the system's).
class SongFileBackups : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = fs::temp_directory_path() /
           ("ruxbeat-backups-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root);
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      Saved.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
      qputenv(name, QByteArray::fromStdString((Root / "no such folder").string()));
    }
    const fs::path probe = Root / "probe";
    WriteText(probe, "probe");
    if (TTrash::MoveToTrash(probe.string()))
      GTEST_SKIP() << "the trash takes files in " << Root << " on this system";
    fs::remove(probe);
  }
  void TearDown() override {
    for (const auto& [name, value, set] : Saved) {
      if (set)
        qputenv(name, value);
      else
        qunsetenv(name);
    }
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }

  fs::path Root;
  std::vector<std::tuple<const char*, QByteArray, bool>> Saved;
};

TEST_F(SongFileBackups, BackupsTheTrashRefusesAreKeptAndTheSaveSaysSo) {
  struct TCase {
    int NumBackups;
    std::set<int> Present;     // backups there before the save
    std::map<int, int> After;  // backup number -> the backup whose content it holds (0: the
                               // song file before the save)
    std::string Notice;
  };
  const std::string refused = "The " + TTrash::Name() + " refused ";
  const std::vector<TCase> cases = {
      // Every number is taken by a backup that must stay: no room for a new one.
      {3,
       {1, 2, 3},
       {{1, 1}, {2, 2}, {3, 3}},
       refused + "3 old backups of beat.rx: they were kept, and the version just replaced has "
                 "no backup"},
      // One backup wanted, and it must stay.
      {1,
       {1},
       {{1, 1}},
       refused + "the oldest backup of beat.rx: it was kept, and the version just replaced has no "
                 "backup"},
      // Room without removing anything: nothing to say.
      {3, {2, 3}, {{1, 2}, {2, 3}, {3, 0}}, ""},
  };
  TSong song;
  song.Name = "Saved";
  const std::vector<std::uint8_t> saved = TSongFile::ToBytes(song);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    const fs::path folder = Root / ("case " + std::to_string(i));
    fs::create_directories(folder);
    WriteText(folder / "beat.rx", "backup 0");
    for (int b : c.Present) WriteText(folder / Backup(b), "backup " + std::to_string(b));

    song.SetNumBackups(c.NumBackups);
    song.SaveNotice = "from an earlier save";
    ASSERT_EQ(song.SaveToFile((folder / "beat.rx").string()), 0);

    std::map<std::string, std::string> want;
    want["beat.rx"] = std::string(saved.begin(), saved.end());
    for (const auto& [number, from] : c.After)
      want[Backup(number)] = "backup " + std::to_string(from);
    EXPECT_EQ(Files(folder), want);
    EXPECT_EQ(song.SaveNotice, c.Notice);
  }
  // No trash folder was made anywhere for them.
  std::set<std::string> inRoot;
  for (const auto& entry : fs::directory_iterator(Root))
    inRoot.insert(entry.path().filename().string());
  EXPECT_EQ(inRoot, (std::set<std::string>{"case 0", "case 1", "case 2"}));
}

}  // namespace
