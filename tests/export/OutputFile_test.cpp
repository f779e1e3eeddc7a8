// Writing a file under a temporary name: leftovers of killed writers, and removal from a
// signal handler.
#include "export/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "ExportFixture.h"

using namespace export_test;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The id of a process that has ended.
pid_t GoneProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

void Touch(const fs::path& path) {
  std::ofstream(path) << "partial";
}

// Leftovers of the target whose writer has ended are removed; a running writer's file (alive,
// or holding its lock), a link, and other targets' files are kept.
TEST(OutputFile, CreatingRemovesOnlyLeftoversOfEndedWriters) {
  TTempFolder folder;
  const std::string target = folder.File("out.wav");
  const std::string gone = std::to_string(GoneProcess());
  Touch(folder.Path / ("out.wav.part-" + gone + "-abcdefghij"));
  Touch(folder.Path / ("out.wav.part-" + gone + "-0123456789"));
  // Process 1 runs as long as the system does.
  Touch(folder.Path / "out.wav.part-1-abcdefghij");
  Touch(folder.Path / ("other.wav.part-" + gone + "-abcdefghij"));
  Touch(folder.Path / "out.wav.part");
  Touch(folder.Path / "victim");
  fs::create_symlink(folder.Path / "victim", folder.Path / ("out.wav.part-" + gone + "-link"));
  // A writer in another process namespace: its id means nothing here, its lock does.
  const fs::path locked = folder.Path / ("out.wav.part-" + gone + "-locked");
  Touch(locked);
  const int holder = ::open(locked.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  TOutputFile output;
  const int descriptor = output.Create(target);
  ASSERT_GE(descriptor, 0) << output.Error();
  ::close(descriptor);
  ::close(holder);
  const std::string mine = fs::path(output.TemporaryPath()).filename().string();
  EXPECT_TRUE(mine.starts_with("out.wav.part-" + std::to_string(::getpid()) + "-")) << mine;
  EXPECT_EQ(Entries(folder.Path),
            (std::set<std::string>{mine, "out.wav.part-1-abcdefghij",
                                   "other.wav.part-" + gone + "-abcdefghij", "out.wav.part",
                                   "victim", "out.wav.part-" + gone + "-link",
                                   "out.wav.part-" + gone + "-locked"}));

  // Its lock released, the other namespace's writer has gone too.
  EXPECT_EQ(TOutputFile::RemoveLeftovers(target), 1);
  EXPECT_FALSE(fs::exists(locked));
  EXPECT_TRUE(fs::exists(output.TemporaryPath()));
}

TEST(OutputFile, CommitReplacesTheTargetAndDiscardLeavesIt) {
  TTempFolder folder;
  const std::string target = folder.File("out.wav");
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms(0640));
  {
    TOutputFile output;
    const int descriptor = output.Create(target);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "discarded", 9), 9);
    ::close(descriptor);
  }
  EXPECT_EQ(Entries(folder.Path), std::set<std::string>{"out.wav"});
  TOutputFile output;
  const int descriptor = output.Create(target);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::write(descriptor, "new", 3), 3);
  ::close(descriptor);
  ASSERT_TRUE(output.Commit());
  EXPECT_EQ(Entries(folder.Path), std::set<std::string>{"out.wav"});
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  // The replaced file's permissions stay.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
}

// What a signal handler calls before the process ends: every temporary file goes.
TEST(OutputFile, RemoveAllNowRemovesEveryTemporaryFile) {
  TTempFolder folder;
  TOutputFile first, second;
  const int a = first.Create(folder.File("a.wav"));
  const int b = second.Create(folder.File("b.wav"));
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ::close(a);
  ::close(b);
  ASSERT_EQ(Entries(folder.Path).size(), 2u);
  TOutputFile::RemoveAllNow();
  EXPECT_TRUE(Entries(folder.Path).empty());
  EXPECT_FALSE(first.Commit());
  EXPECT_EQ(first.Error(), ENOENT);
}

TEST(OutputFile, CreateSaysWhyItCannot) {
  TTempFolder folder;
  TOutputFile output;
  EXPECT_EQ(output.Create(folder.File("missing/out.wav")), -1);
  EXPECT_EQ(output.Error(), ENOENT);
  EXPECT_TRUE(output.TemporaryPath().empty());
}

}  // namespace
