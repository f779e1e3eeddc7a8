#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioTypes.h"

struct TWavFileIo;

// Writes interleaved float frames to a WAV file, stored as 16-bit PCM or 32-bit float. In
// 16-bit files values beyond +-1.0 clip to the largest sample instead of wrapping around;
// float files keep them. Float files carry the standard header of a non-integer format (an
// 18-byte "fmt " chunk and a "fact" chunk), which every reader takes without a warning. The file is
// complete, and flushed to the disk, once Close() (or the destructor) has run.
//
// Every failure keeps the system's reason (SystemError(), "No space left on device"), so that
// callers can say why a file could not be written.
class TWavWriter {
 public:
  TWavWriter();
  ~TWavWriter();
  TWavWriter(const TWavWriter&) = delete;
  TWavWriter& operator=(const TWavWriter&) = delete;

  // Creates (or replaces) the file. False with Error() = Create and a readable ErrorText()
  // when it cannot be created, or Format when rate or channel count is out of range.
  bool Open(const std::string& path, int rate, int channels, TSampleFormat format);
  // Writes into a file the caller has created and opened for writing; the writer owns the
  // descriptor from now on and closes it, also when this fails. `name` is for messages.
  bool Open(int descriptor, const std::string& name, int rate, int channels, TSampleFormat format);
  // Appends `frames` frames of Channels() values each. False when not open or on a write error.
  bool Write(const float* data, TFrame frames);
  // Completes the file. False when a write failed earlier or the file cannot be completed.
  bool Close();

  bool IsOpen() const { return File != nullptr; }
  int SampleRate() const { return Rate; }
  int Channels() const { return ChannelCount; }
  TFrame FramesWritten() const { return Written; }
  TAudioError Error() const { return LastError; }
  const std::string& ErrorText() const { return LastErrorText; }
  // The errno of the first system call that failed, or 0.
  int SystemError() const { return LastSystemError; }

 private:
  bool Fail(TAudioError error, const std::string& text);
  bool FailSystem(const std::string& what);

  bool OpenIo(int rate, int channels, TSampleFormat format);

  // The open file (null once closed) and the reason of its first failed call.
  TWavFileIo* File = nullptr;
  std::unique_ptr<TWavFileIo> Io;
  std::string Path;
  TSampleFormat SampleFormat = TSampleFormat::Float32;
  std::vector<short> Shorts;  // 16-bit conversion of one block, reused
  std::vector<float> Floats;  // byte-swapped block on big-endian hosts
  int Rate = 0;
  int ChannelCount = 0;
  TFrame Written = 0;
  bool WriteFailed = false;
  bool HeaderWritten = false;
  TAudioError LastError = TAudioError::Ok;
  std::string LastErrorText;
  int LastSystemError = 0;
};
