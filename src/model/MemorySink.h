#pragma once

#include <cstdint>
#include <vector>

#include "model/StreamSink.h"

// Collects the written bytes in memory.
class TMemorySink : public TStreamSink {
 public:
  void Write(const std::uint8_t* data, std::size_t size) override {
    Bytes.insert(Bytes.end(), data, data + size);
  }
  std::vector<std::uint8_t> Bytes;
};
