#include "app/recovery/StaleLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool TStaleLock::Remove(const std::string& lockFile) {
  const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A holder keeps an exclusive flock on its lock file for as long as it lives (QLockFile does);
  // taking it here means nobody holds it, and holding it while removing keeps a newcomer out.
  bool removed = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) removed = ::unlink(lockFile.c_str()) == 0;
  ::close(fd);
  return removed;
}
