#pragma once

// Runs one measurement in a child process of its own, so that its peak memory is its alone:
// `work` fills a plain result struct in the child, which comes back through a pipe.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

// True with `result` and the child's peak resident size in MB filled in; false when the child
// could not run or gave no result.
template <class TResult, class TWork>
bool RunInChild(TWork work, TResult& result, double& peakMB) {
  static_assert(std::is_trivially_copyable_v<TResult>);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    TResult childResult{};
    work(childResult);
    [[maybe_unused]] const auto written = ::write(pipeFds[1], &childResult, sizeof childResult);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  const auto got = ::read(pipeFds[0], &result, sizeof result);
  ::close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return got == sizeof result;
}
