#pragma once

#include <memory>
#include <string>

#include "engine/AudioTypes.h"

// Owns one sample of the audio engine and frees it when destroyed. Instrument slots share it
// through shared_ptr, so a sample lives exactly as long as some slot still names it.
class TLoadedSample {
 public:
  // Takes over `handle` (non-zero).
  explicit TLoadedSample(TSampleHandle handle) : SampleHandle(handle) {}
  ~TLoadedSample();
  TLoadedSample(const TLoadedSample&) = delete;
  TLoadedSample& operator=(const TLoadedSample&) = delete;

  // Loads a whole file into the engine, at most `maxVoices` playbacks at once. Null on failure
  // (the engine's error code tells why, and so does `whyNot` in words when given).
  static std::shared_ptr<const TLoadedSample> Load(const std::string& path, int maxVoices,
                                                   std::string* whyNot = nullptr);

  TSampleHandle Handle() const { return SampleHandle; }

 private:
  TSampleHandle SampleHandle;
};
