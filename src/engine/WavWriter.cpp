#include "engine/WavWriter.h"

#include <sndfile.h>

#include <algorithm>

namespace {
SNDFILE* Handle(void* file) {
  return static_cast<SNDFILE*>(file);
}

// Float to 16-bit: scale by 32768, round to the nearest value (halves to even), clip to
// -32768..32767, in a loop the compiler vectorizes. libsndfile's own conversion took a fifth of
// an export's time and rounds toward minus infinity, which adds half a step of DC offset.
void ToShorts(const float* in, short* out, std::size_t count) {
  // Adding and removing 1.5 x 2^23 rounds a float of magnitude below 2^22 to an integer,
  // halves to even; larger values are clipped before it matters.
  constexpr float Round = 12582912.0f;
  for (std::size_t i = 0; i < count; ++i) {
    float scaled = in[i] * 32768.0f;
    scaled = scaled == scaled ? std::clamp(scaled, -32768.0f, 32767.0f) : 0.0f;  // NaN -> 0
    out[i] = static_cast<short>((scaled + Round) - Round);
  }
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
  SampleFormat = format;
  Rate = rate;
  ChannelCount = channels;
  Written = 0;
  WriteFailed = false;
  return true;
}

bool TWavWriter::Write(const float* data, TFrame frames) {
  if (!File) return Fail(TAudioError::Init, "No file is open");
  if (frames <= 0) return frames == 0;
  sf_count_t done;
  if (SampleFormat == TSampleFormat::Int16) {
    const std::size_t count = static_cast<std::size_t>(frames) * ChannelCount;
    if (Shorts.size() < count) Shorts.resize(count);
    ToShorts(data, Shorts.data(), count);
    done = sf_writef_short(Handle(File), Shorts.data(), frames);
  } else {
    done = sf_writef_float(Handle(File), data, frames);
  }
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
