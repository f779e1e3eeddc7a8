#include "engine/WavWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/NativeFile.h"

// The open file and the errno of the first call on it that failed.
struct TWavFileIo {
  int Descriptor = -1;
  int Error = 0;
};

namespace {

// Writes all of `data` at the file's position, or at `offset` when it is not negative; false
// (with the reason kept in `io`) when the system refuses part of it.
bool WriteAll(TWavFileIo& io, const void* data, std::size_t count, std::int64_t offset = -1) {
  std::size_t done = 0;
  while (done < count) {
    const char* from = static_cast<const char*>(data) + done;
    const long long put = offset < 0
                              ? ::write(io.Descriptor, from, count - done)
                              : TNativeFile::WriteAt(io.Descriptor, from, count - done,
                                                     offset + static_cast<std::int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      if (io.Error == 0) io.Error = errno;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Little-endian fields of the header.
void Put16(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
void Put32(unsigned char* at, std::uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}

// The header: RIFF, "fmt ", for float a "fact" chunk, then the "data" chunk's header. A
// non-integer format carries the 18-byte form of "fmt " (with its cbSize of 0) and a "fact"
// chunk with the frame count, as readers expect of it.
constexpr std::size_t PcmHeaderBytes = 44;
constexpr std::size_t FloatHeaderBytes = 58;

std::size_t HeaderBytes(TSampleFormat format) {
  return format == TSampleFormat::Int16 ? PcmHeaderBytes : FloatHeaderBytes;
}

void BuildHeader(unsigned char* header, TSampleFormat format, int rate, int channels,
                 std::uint64_t frames) {
  const bool isFloat = format != TSampleFormat::Int16;
  const std::uint32_t bytesPerSample = isFloat ? 4 : 2;
  const std::uint32_t blockAlign = bytesPerSample * static_cast<std::uint32_t>(channels);
  const auto dataBytes = static_cast<std::uint32_t>(frames * blockAlign);
  const std::size_t headerBytes = HeaderBytes(format);
  unsigned char* at = header;
  std::memcpy(at, "RIFF", 4);
  Put32(at + 4, static_cast<std::uint32_t>(headerBytes - 8) + dataBytes);
  std::memcpy(at + 8, "WAVE", 4);
  at += 12;
  std::memcpy(at, "fmt ", 4);
  Put32(at + 4, isFloat ? 18 : 16);
  Put16(at + 8, isFloat ? 3 : 1);  // WAVE_FORMAT_IEEE_FLOAT, WAVE_FORMAT_PCM
  Put16(at + 10, static_cast<std::uint32_t>(channels));
  Put32(at + 12, static_cast<std::uint32_t>(rate));
  Put32(at + 16, static_cast<std::uint32_t>(rate) * blockAlign);
  Put16(at + 20, blockAlign);
  Put16(at + 22, bytesPerSample * 8);
  at += 24;
  if (isFloat) {
    Put16(at, 0);  // cbSize: no extension
    at += 2;
    std::memcpy(at, "fact", 4);
    Put32(at + 4, 4);
    Put32(at + 8, static_cast<std::uint32_t>(frames));
    at += 12;
  }
  std::memcpy(at, "data", 4);
  Put32(at + 4, dataBytes);
}

template <class T>
void ToLittleEndian(T* values, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char* bytes = reinterpret_cast<unsigned char*>(values + i);
      std::reverse(bytes, bytes + sizeof(T));
    }
  }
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

// `what` with the reason of the system call that failed last.
bool TWavWriter::FailSystem(const std::string& what) {
  const int error = Io && Io->Error != 0 ? Io->Error : errno;
  if (LastSystemError == 0) LastSystemError = error;
  return Fail(TAudioError::Create, what + " " + Path + ": " + std::strerror(error));
}

namespace {
bool ValidFormat(int rate, int channels) {
  return rate >= 1000 && rate <= 768000 && channels >= 1 && channels <= 32;
}
std::string FormatText(int rate, int channels) {
  return "Unsupported WAV format: " + std::to_string(rate) + " Hz, " + std::to_string(channels) +
         " channels";
}
}  // namespace

bool TWavWriter::Open(const std::string& path, int rate, int channels, TSampleFormat format) {
  Close();
  if (!ValidFormat(rate, channels)) {
    LastSystemError = 0;
    return Fail(TAudioError::Format, FormatText(rate, channels));
  }
  const int descriptor = TNativeFile::Create(path, false);
  if (descriptor < 0) {
    Path = path;
    LastSystemError = 0;
    return FailSystem("Cannot create file");
  }
  return Open(descriptor, path, rate, channels, format);
}

bool TWavWriter::Open(int descriptor, const std::string& name, int rate, int channels,
                      TSampleFormat format) {
  Close();
  LastError = TAudioError::Ok;
  LastErrorText.clear();
  LastSystemError = 0;
  Path = name;
  Io = std::make_unique<TWavFileIo>();
  Io->Descriptor = descriptor;
  if (!ValidFormat(rate, channels)) {
    Close();
    return Fail(TAudioError::Format, FormatText(rate, channels));
  }
  SampleFormat = format;
  Rate = rate;
  ChannelCount = channels;
  Written = 0;
  WriteFailed = false;
  HeaderWritten = false;
  File = Io.get();
  return true;
}

bool TWavWriter::Write(const float* data, TFrame frames) {
  if (!File) return Fail(TAudioError::Init, "No file is open");
  if (WriteFailed) return false;
  if (frames <= 0) return frames == 0;
  const std::size_t count = static_cast<std::size_t>(frames) * ChannelCount;
  const std::size_t bytesPerFrame =
      static_cast<std::size_t>(ChannelCount) * BytesPerSample(SampleFormat);
  if (HeaderBytes(SampleFormat) + static_cast<std::uint64_t>(Written + frames) * bytesPerFrame >
      0xFFFFFFFFULL) {
    WriteFailed = true;
    return Fail(TAudioError::Create,
                "Cannot write file " + Path + ": a WAV file holds at most 4 GB");
  }
  // The header goes with the first block, as a placeholder that claims no sound until Close()
  // fills in the sizes; a full disk shows as a failed write, as it would a block later.
  if (!HeaderWritten) {
    unsigned char header[FloatHeaderBytes];
    BuildHeader(header, SampleFormat, Rate, ChannelCount, 0);
    if (!WriteAll(*Io, header, HeaderBytes(SampleFormat))) {
      WriteFailed = true;
      return FailSystem("Cannot write file");
    }
    HeaderWritten = true;
  }
  bool wrote;
  if (SampleFormat == TSampleFormat::Int16) {
    if (Shorts.size() < count) Shorts.resize(count);
    ToShorts(data, Shorts.data(), count);
    ToLittleEndian(Shorts.data(), count);
    wrote = WriteAll(*Io, Shorts.data(), count * sizeof(short));
  } else if constexpr (std::endian::native == std::endian::little) {
    wrote = WriteAll(*Io, data, count * sizeof(float));
  } else {
    Floats.assign(data, data + count);
    ToLittleEndian(Floats.data(), count);
    wrote = WriteAll(*Io, Floats.data(), count * sizeof(float));
  }
  if (!wrote) {
    // Part of the block may be in the file; the header counts only whole blocks.
    WriteFailed = true;
    return FailSystem("Cannot write file");
  }
  Written += frames;
  return true;
}

bool TWavWriter::Close() {
  if (!Io) return !WriteFailed;
  if (File) {
    File = nullptr;
    // The sizes of the sound written; a full disk shows up here as well.
    unsigned char header[FloatHeaderBytes];
    BuildHeader(header, SampleFormat, Rate, ChannelCount, static_cast<std::uint64_t>(Written));
    if (!WriteAll(*Io, header, HeaderBytes(SampleFormat), 0) && !WriteFailed) {
      WriteFailed = true;
      FailSystem("Cannot complete file");
    }
    // The data reaches the disk before anyone renames or reads the file as complete; a full
    // disk or a lost network folder may only say so now.
    if (TNativeFile::Sync(Io->Descriptor) != 0 && errno != EINVAL && errno != EROFS &&
        !WriteFailed) {
      WriteFailed = true;
      Io->Error = errno;
      FailSystem("Cannot complete file");
    }
  }
  if (::close(Io->Descriptor) != 0 && errno != EINTR && !WriteFailed) {
    WriteFailed = true;
    Io->Error = errno;
    FailSystem("Cannot complete file");
  }
  Io.reset();
  return !WriteFailed;
}
