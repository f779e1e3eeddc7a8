#pragma once

#include <cstddef>
#include <cstdint>

// Where a writing stream puts its bytes: memory or a file. Write throws EStreamError when the
// bytes cannot be taken.
class TStreamSink {
 public:
  virtual ~TStreamSink() = default;
  virtual void Write(const std::uint8_t* data, std::size_t size) = 0;
};
