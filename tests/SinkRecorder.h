#pragma once

// Recording what reaches the PulseAudio null sink, for the tests and the benchmark that measure
// the real output path: `parecord` of the sink's monitor, and waiting for its file to grow.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

inline std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// Waits until the file has grown past `bytes`; false after 20 s.
inline bool WaitForSize(const std::string& path, std::uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (SizeOf(path) <= bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// `parecord` recording the null sink's monitor into a WAV file, for as long as it lives. It
// ends with the process that started it even when that dies halfway.
class TRecorder {
 public:
  explicit TRecorder(const std::string& path) {
    const pid_t parent = getpid();
    Pid = fork();
    if (Pid != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // A recorder that waits its turn on a busy machine loses audio; where allowed it does not.
    sched_param param{};
    param.sched_priority = 10;
    sched_setscheduler(0, SCHED_RR, &param);
    execlp("parecord", "parecord", "-d", "null.monitor", "--latency-msec=10", "--file-format=wav",
           path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ~TRecorder() { Stop(); }
  TRecorder(const TRecorder&) = delete;
  TRecorder& operator=(const TRecorder&) = delete;

  bool Started() const { return Pid > 0; }
  // SIGINT lets parecord complete the file's header.
  void Stop() {
    if (Pid <= 0) return;
    kill(Pid, SIGINT);
    int status = 0;
    waitpid(Pid, &status, 0);
    Pid = 0;
  }

 private:
  pid_t Pid = 0;
};
