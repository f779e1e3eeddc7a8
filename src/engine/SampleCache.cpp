/*
 * Serves each path from a map filled on first request: a miss decodes once, keeping mono as mono,
 * and stores data or failure alike; every call republishes that entry's error.
 */
#include "engine/SampleCache.h"

#include "engine/SampleData.h"
#include "engine/SampleDecoder.h"

std::shared_ptr<const TSampleData> TSampleCache::Get(const std::string& path) {
  auto found = Entries.find(path);
  if (found == Entries.end()) {
    TSampleDecoder decoder(Rate, ChannelCount);
    decoder.SetKeepMono(true);
    TEntry entry;
    entry.Data = decoder.Decode(path);
    entry.Error = decoder.Error();
    entry.ErrorText = decoder.ErrorText();
    found = Entries.emplace(path, std::move(entry)).first;
  }
  LastError = found->second.Error;
  LastErrorText = found->second.ErrorText;
  return found->second.Data;
}
