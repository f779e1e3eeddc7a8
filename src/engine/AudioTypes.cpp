/*
 * Stores the last engine error per thread; each thread starts at Ok.
 */
#include "engine/AudioTypes.h"

namespace {
thread_local TAudioError LastError = TAudioError::Ok;
}  // namespace

TAudioError AudioErrorGetCode() {
  return LastError;
}

void SetAudioError(TAudioError error) {
  LastError = error;
}
