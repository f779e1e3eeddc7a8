// The demo song is found relative to the program's folder, in the installed layout and in the
// build folder's, wherever the tree was put.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "model/DemoSong.h"

namespace {

namespace fs = std::filesystem;

class DemoSongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name joins the run's random seed and the test's name, so each test run gets its own
    // folder.
    Root = fs::temp_directory_path() /
           ("ruxbeat-demo-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run before the test starts.
    fs::remove_all(Root);
  }
  void TearDown() override { fs::remove_all(Root); }

  // Creates the parent folders first; the cases compare only where a file lies, not what it holds.
  void Touch(const fs::path& relative) {
    fs::create_directories((Root / relative).parent_path());
    std::ofstream(Root / relative) << "RX10";
  }

  fs::path Root;
};

TEST_F(DemoSongTest, FoundBesideTheProgramsFolderInstalledOrBuilt) {
  struct TCase {
    const char* Name;
    std::vector<const char*> Files;  // relative to the tree's root
    const char* ProgramDir;
    // Empty means Find must return nothing for this layout.
    std::optional<const char*> Found;
  };
  const std::vector<TCase> cases = {
      {"installed", {"share/ruxbeat/demo/demo.rx"}, "bin", "share/ruxbeat/demo/demo.rx"},
      {"in the build folder", {"assets/demo/demo.rx"}, "src/app", "assets/demo/demo.rx"},
      {"the command-line tool's build folder",
       {"assets/demo/demo.rx"},
       "src/cli",
       "assets/demo/demo.rx"},
      {"installed wins",
       {"share/ruxbeat/demo/demo.rx", "assets/demo/demo.rx"},
       "bin",
       "share/ruxbeat/demo/demo.rx"},
      {"the folder without the song", {"share/ruxbeat/demo/drumsamples/kick.wav"}, "bin", {}},
      {"a program elsewhere", {"share/ruxbeat/demo/demo.rx"}, "opt/tools/bin", {}},
      {"nothing there", {}, "bin", {}},
  };
  for (const TCase& c : cases) {
    // Each case starts from an empty tree, so files from an earlier case (both copies in
    // "installed wins") cannot be found by a later one.
    fs::remove_all(Root);
    // The program's folder exists even in "nothing there", so only the absence of the song is
    // tested.
    fs::create_directories(Root / c.ProgramDir);
    for (const char* file : c.Files) Touch(file);
    const std::optional<std::string> found = TDemoSong::Find((Root / c.ProgramDir).string());
    if (c.Found) {
      ASSERT_TRUE(found) << c.Name;
      // Either separator is fine where the system has two.
      EXPECT_EQ(fs::path(*found).lexically_normal(), (Root / *c.Found).lexically_normal())
          << c.Name;
    } else {
      // On an unexpected result, value_or prints the path that was wrongly found.
      EXPECT_FALSE(found) << c.Name << ": " << found.value_or("");
    }
  }
}

}  // namespace
