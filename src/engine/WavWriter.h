#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AudioTypes.h"

// Writes interleaved float frames to a WAV file, stored as 16-bit PCM or 32-bit float. In
// 16-bit files values beyond +-1.0 clip to the largest sample instead of wrapping around;
// float files keep them. The file is complete once Close() (or the destructor) has run.
class TWavWriter {
 public:
  TWavWriter();
  ~TWavWriter();
  TWavWriter(const TWavWriter&) = delete;
  TWavWriter& operator=(const TWavWriter&) = delete;

  // Creates (or replaces) the file. False with Error() = Create and a readable ErrorText()
  // when it cannot be created, or Format when rate or channel count is out of range.
  bool Open(const std::string& path, int rate, int channels, TSampleFormat format);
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

 private:
  bool Fail(TAudioError error, const std::string& text);

  void* File = nullptr;  // the SNDFILE handle
  std::string Path;
  TSampleFormat SampleFormat = TSampleFormat::Float32;
  std::vector<short> Shorts;  // 16-bit conversion of one block, reused
  int Rate = 0;
  int ChannelCount = 0;
  TFrame Written = 0;
  bool WriteFailed = false;
  TAudioError LastError = TAudioError::Ok;
  std::string LastErrorText;
};
