#include "engine/WavWriter.h"

#include <sndfile.h>

namespace {
SNDFILE* Handle(void* file) {
  return static_cast<SNDFILE*>(file);
}
}  // namespace

TWavWriter::TWavWriter() = default;

TWavWriter::~TWavWriter() {
  Close();
}

bool TWavWriter::Fail(TAudioError error, const std::string& text) {
  LastError = error;
  LastErrorText = text;
  return false;
}

bool TWavWriter::Open(const std::string& path, int rate, int channels, TSampleFormat format) {
  Close();
  LastError = TAudioError::Ok;
  LastErrorText.clear();
  if (rate < 1000 || rate > 768000 || channels < 1 || channels > 32)
    return Fail(TAudioError::Format, "Unsupported WAV format: " + std::to_string(rate) + " Hz, " +
                                         std::to_string(channels) + " channels");
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format =
      SF_FORMAT_WAV | (format == TSampleFormat::Int16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    return Fail(TAudioError::Create, "Cannot create file " + path + ": " + sf_strerror(nullptr));
  // Without this, libsndfile converts 1.5 to a large negative 16-bit value.
  if (format == TSampleFormat::Int16) sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  File = file;
  Path = path;
  Rate = rate;
  ChannelCount = channels;
  Written = 0;
  WriteFailed = false;
  return true;
}

bool TWavWriter::Write(const float* data, TFrame frames) {
  if (!File) return Fail(TAudioError::Init, "No file is open");
  if (frames <= 0) return frames == 0;
  const sf_count_t done = sf_writef_float(Handle(File), data, frames);
  Written += done;
  if (done != frames) {
    WriteFailed = true;
    return Fail(TAudioError::Create,
                "Cannot write file " + Path + ": " + sf_strerror(Handle(File)));
  }
  return true;
}

bool TWavWriter::Close() {
  if (!File) return !WriteFailed;
  // sf_close writes the final chunk sizes; a full disk shows up here as well.
  sf_write_sync(Handle(File));
  const int error = sf_close(Handle(File));
  File = nullptr;
  if (error != 0 && !WriteFailed) {
    WriteFailed = true;
    Fail(TAudioError::Create, "Cannot complete file " + Path + ": " + sf_error_number(error));
  }
  return !WriteFailed;
}
