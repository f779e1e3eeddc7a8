#pragma once

#include <string>

// Lock files that no live process holds. A lock's content names its process, but a lock cut
// short by a power cut names none, and a process number may have been given to another
// program since: only whether a live process still holds the file says whether it is in use.
class TStaleLock {
 public:
  // Removes `lockFile` when no live process holds it, whatever it contains; whether it did.
  static bool Remove(const std::string& lockFile);
};
