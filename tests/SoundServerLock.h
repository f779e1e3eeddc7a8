#pragma once

// Tests that play into (or record) the PulseAudio null sink hold this lock, so that two of them
// run by ctest at the same time never hear each other: one server, one listener at a time.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TSoundServerLock {
 public:
  TSoundServerLock() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(runtime ? runtime : "/tmp") + "/ruxbeat-sound-server.lock";
    Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Fd >= 0) ::flock(Fd, LOCK_EX);
  }
  ~TSoundServerLock() {
    if (Fd >= 0) ::close(Fd);  // closing lets go of the lock
  }
  TSoundServerLock(const TSoundServerLock&) = delete;
  TSoundServerLock& operator=(const TSoundServerLock&) = delete;

 private:
  int Fd = -1;
};
