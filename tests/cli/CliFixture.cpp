#include "CliFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

namespace cli_test {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path TestFolder(const std::string& prefix) {
  const fs::path folder =
      fs::temp_directory_path() /
      (prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
       std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

pid_t StartCli(const std::vector<std::string>& args, const fs::path& folder,
               const TEnvironment& environment) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open((folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(RUXBEAT_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(RUXBEAT_CLI, argv.data());
    ::_exit(127);
  }
  return pid;
}

int WaitCli(pid_t pid, std::chrono::seconds giveUp) {
  const auto deadline = std::chrono::steady_clock::now() + giveUp;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  run.Status = WaitCli(StartCli(args, folder, environment));
  run.Out = ReadText(folder / "stdout.txt");
  run.Err = ReadText(folder / "stderr.txt");
  return run;
}

}  // namespace cli_test
