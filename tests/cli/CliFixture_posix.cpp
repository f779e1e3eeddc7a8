// Starting and waiting for ruxbeat-cli with fork, exec and waitpid.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "CliFixture.h"

namespace cli_test {

std::string NullDevice() {
  return "/dev/null";
}

// Forks; the child reads stdin from /dev/null, writes stdout and stderr to stdout.txt and
// stderr.txt in `folder` (created or truncated, mode 0600), adds `environment` on top of its own
// and execs RUXBEAT_CLI with `args`. The parent gets the child's pid.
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
    // Done after the fork, so the variables reach only the child and never the test process.
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(RUXBEAT_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(RUXBEAT_CLI, argv.data());
    ::_exit(127);
  }
  return pid;
}

// Polls every 20 ms rather than blocking, so a hung run can be killed at the deadline. Returns the
// exit code; returns -1 on timeout, after the kill and a reap, or when the child ended by a
// signal.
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

}  // namespace cli_test
