#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/AudioTypes.h"

class TSampleData;

// Decodes each distinct file once for one rate and channel count and hands out the shared
// result, so thousands of placements of one drum sound hold one buffer. Failures are
// remembered too: a missing file is looked for once. Mono files stay mono (the mixers spread
// them over every channel). Not thread-safe; one user at a time.
class TSampleCache {
 public:
  TSampleCache(int rate, int channels) : Rate(rate), ChannelCount(channels) {}

  // The decoded file, or null when it cannot be decoded (Error() and ErrorText() say why).
  // The path is the key as given: callers pass full paths.
  std::shared_ptr<const TSampleData> Get(const std::string& path);

  TAudioError Error() const { return LastError; }
  const std::string& ErrorText() const { return LastErrorText; }

  int SampleRate() const { return Rate; }
  int Channels() const { return ChannelCount; }
  // Files looked at so far, decoded or failed.
  std::size_t Size() const { return Entries.size(); }
  void Clear() { Entries.clear(); }

 private:
  struct TEntry {
    std::shared_ptr<const TSampleData> Data;
    TAudioError Error = TAudioError::Ok;
    std::string ErrorText;
  };

  int Rate;
  int ChannelCount;
  std::unordered_map<std::string, TEntry> Entries;
  TAudioError LastError = TAudioError::Ok;
  std::string LastErrorText;
};
