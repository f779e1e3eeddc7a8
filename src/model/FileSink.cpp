/*
 * Buffers bytes in memory and writes them to a newly created file, announcing each disk step
 * through TFileSteps before it happens. The constructor creates the file and takes the
 * process-wide fault settings. Write appends to the buffer and flushes it once it reaches 64 KiB.
 * Commit flushes, syncs and closes, after which Write fails with EBADF. Every system error becomes
 * an EStreamError naming the display name.
 */
#include "model/FileSink.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/NativeFile.h"
#include "model/FileSteps.h"
#include "model/StreamError.h"

namespace {

constexpr std::size_t BufferSize = 64 * 1024;

// Process-wide test fault settings; each sink copies them in its constructor, so FailAfter affects
// only sinks created afterwards.
std::atomic<std::int64_t> InjectedFaultAfter{-1};
std::atomic<int> InjectedFaultError{0};

}  // namespace

TFileSink::TFileSink(const std::string& path, const std::string& displayName)
    : DisplayName(displayName),
      FaultAfter(InjectedFaultAfter.load()),
      FaultError(InjectedFaultError.load()) {
  TFileSteps::Step("create " + path);
  Fd = TNativeFile::Create(path, true);
  if (Fd < 0) {
    const int error = errno;
    throw EStreamError("Cannot create " + DisplayName + ": " + std::strerror(error), error);
  }
  Buffer.reserve(BufferSize);
}

TFileSink::~TFileSink() {
  if (Fd >= 0) ::close(Fd);
}

void TFileSink::FailAfter(std::int64_t bytes, int error) {
  InjectedFaultError = error;
  InjectedFaultAfter = bytes;
}

void TFileSink::Write(const std::uint8_t* data, std::size_t size) {
  if (Fd < 0) Fail(EBADF);
  Buffer.insert(Buffer.end(), data, data + size);
  // Smaller writes stay buffered until the buffer reaches the limit or Commit runs.
  if (Buffer.size() >= BufferSize) Flush();
}

void TFileSink::Flush() {
  std::size_t done = 0;
  while (done < Buffer.size()) {
    std::size_t chunk = Buffer.size() - done;
    // Example: FaultAfter 100, Written 60, chunk 80 gives room 40, so 40 bytes are written; on the
    // next pass room is 0 and FaultError is thrown.
    if (FaultAfter >= 0) {
      // A simulated fault writes what still fits, like a disk that fills up mid-write.
      const std::int64_t room = FaultAfter - Written;
      if (room <= 0) Fail(FaultError);
      if (static_cast<std::int64_t>(chunk) > room) chunk = static_cast<std::size_t>(room);
    }
    TFileSteps::Step("write " + DisplayName);
    const ssize_t n = ::write(Fd, Buffer.data() + done, chunk);
    if (n < 0) {
      // An interrupted write is retried with the same chunk.
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<std::size_t>(n);
    Written += n;
  }
  Buffer.clear();
}

void TFileSink::Commit() {
  if (Fd < 0) Fail(EBADF);
  Flush();
  TFileSteps::Step("sync " + DisplayName);
  if (TNativeFile::Sync(Fd) != 0) Fail(errno);
  // Fd is cleared before closing, so the destructor never closes the descriptor a second time,
  // even when close fails.
  const int fd = Fd;
  Fd = -1;
  // A failed close can mean the data never reached the disk (network file systems).
  if (::close(fd) != 0) Fail(errno);
}

void TFileSink::Fail(int error) const {
  throw EStreamError("Cannot write " + DisplayName + ": " + std::strerror(error), error);
}
