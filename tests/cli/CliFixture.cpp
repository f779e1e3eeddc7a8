/*
 * Helpers for running the command-line program from tests: reading its output files, making a
 * per-test folder, writing a minimal song file field by field, and running a command to
 * completion.
 */
#include "CliFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace cli_test {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps every byte; a file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ReadLines(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path TestFolder(const std::string& prefix) {
  // The test's name and the process id keep the folders of concurrent runs apart; this must be
  // called inside a running test, because current_test_info is dereferenced.
  const fs::path folder =
      fs::temp_directory_path() /
      (prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
       std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void WriteSong(const fs::path& path, const TSongPlan& plan) {
  TSongBytes song;
  song.Raw("RX10").Str(plan.Name).Int(1);
  song.Str(plan.Instrument).Str(plan.Sample);
  for (int slot = 1; slot < 10; ++slot) song.Str("");
  song.Raw(std::string(1, '\0')).Int(100).Int(0x00FF8040).Int(36);
  song.Int(1).Str("Beat").Int(120).Int(4).Int(16).Int(4).Int(plan.Tracks);
  for (int t = 0; t < plan.Tracks; ++t) {
    song.Int(0).Int(16);
    for (int step = 0; step < 16; ++step)
      song.Hit(plan.Hits, 1, std::vector<int>(static_cast<std::size_t>(plan.Hits), 100));
  }
  song.Int(1).Int(0).Int(plan.Repeats);
  song.WriteTo(path);
}

TRun RunCli(const std::vector<std::string>& args, const fs::path& folder,
            const TEnvironment& environment) {
  TRun run;
  // Output is read only after the command has exited or been killed.
  run.Status = WaitCli(StartCli(args, folder, environment));
  run.Out = ReadLines(folder / "stdout.txt");
  run.Err = ReadLines(folder / "stderr.txt");
  return run;
}

}  // namespace cli_test
