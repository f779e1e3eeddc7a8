#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/StreamSink.h"

// Writes a file through a buffer. Errors of the file system raise EStreamError with a message
// naming the file by its display name (the song's name rather than a temporary one).
class TFileSink : public TStreamSink {
 public:
  // Creates `path`, which must not exist yet (so a name chosen for a temporary file never
  // clobbers anything).
  TFileSink(const std::string& path, const std::string& displayName);
  // Closes the file if Commit did not; whatever was written stays.
  ~TFileSink() override;
  TFileSink(const TFileSink&) = delete;
  TFileSink& operator=(const TFileSink&) = delete;

  void Write(const std::uint8_t* data, std::size_t size) override;
  // Writes out the buffer, flushes the file to the disk and closes it.
  void Commit();

  // Test hook, for every sink created afterwards: the file takes `bytes` bytes and then every
  // write fails with the system error `error` (ENOSPC: a full disk). -1 switches it off.
  static void FailAfter(std::int64_t bytes, int error);

 private:
  void Flush();
  [[noreturn]] void Fail(int error) const;

  int Fd = -1;
  std::string DisplayName;
  std::vector<std::uint8_t> Buffer;
  std::int64_t Written = 0;
  std::int64_t FaultAfter = -1;
  int FaultError = 0;
};
