#include "app/recovery/StaleLock.h"

#include "engine/NativeFile.h"

bool TStaleLock::Remove(const std::string& lockFile) {
  // A holder keeps its lock file open without sharing deletion (QLockFile does), so the file
  // can be removed only when nobody holds it.
  return TNativeFile::Remove(lockFile) == 0;
}
