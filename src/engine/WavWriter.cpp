#include "engine/WavWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/NativeFile.h"

// The open file and the errno of the first call on it that failed.
struct TWavFileIo {
  int Descriptor = -1;
  int Error = 0;
};

namespace {
SNDFILE* Handle(void* file) {
  return static_cast<SNDFILE*>(file);
}

TWavFileIo& IoOf(void* user) {
  return *static_cast<TWavFileIo*>(user);
}

sf_count_t Failed(TWavFileIo& io) {
  if (io.Error == 0) io.Error = errno;
  return -1;
}

sf_count_t FileLength(void* user) {
  TWavFileIo& io = IoOf(user);
  struct stat info {};
  if (::fstat(io.Descriptor, &info) != 0) return Failed(io);
  return info.st_size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  TWavFileIo& io = IoOf(user);
  const off_t position = ::lseek(io.Descriptor, offset, whence);
  return position < 0 ? Failed(io) : position;
}

sf_count_t Tell(void* user) {
  return Seek(0, SEEK_CUR, user);
}

sf_count_t Read(void* data, sf_count_t count, void* user) {
  TWavFileIo& io = IoOf(user);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(io.Descriptor, static_cast<char*>(data) + done,
                               static_cast<std::size_t>(count - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done > 0 ? done : Failed(io);
    if (got == 0) break;
    done += got;
  }
  return done;
}

sf_count_t WriteBytes(const void* data, sf_count_t count, void* user) {
  TWavFileIo& io = IoOf(user);
  sf_count_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(io.Descriptor, static_cast<const char*>(data) + done,
                                static_cast<std::size_t>(count - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      Failed(io);
      break;
    }
    done += put;
  }
  return done;
}

SF_VIRTUAL_IO VirtualIo = {FileLength, Seek, Read, WriteBytes, Tell};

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
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format =
      SF_FORMAT_WAV | (format == TSampleFormat::Int16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
  SNDFILE* file = sf_open_virtual(&VirtualIo, SFM_WRITE, &info, Io.get());
  if (!file) {
    const bool system = Io->Error != 0;
    const std::string reason = sf_strerror(nullptr);
    ::close(Io->Descriptor);
    if (system) {
      FailSystem("Cannot create file");
    } else {
      Fail(TAudioError::Create, "Cannot create file " + Path + ": " + reason);
    }
    Io.reset();
    return false;
  }
  // Without this, libsndfile converts 1.5 to a large negative 16-bit value.
  if (format == TSampleFormat::Int16) sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  File = file;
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
    if (Io->Error != 0) return FailSystem("Cannot write file");
    return Fail(TAudioError::Create,
                "Cannot write file " + Path + ": " + sf_strerror(Handle(File)));
  }
  return true;
}

bool TWavWriter::Close() {
  if (!Io) return !WriteFailed;
  if (File) {
    // sf_close writes the final chunk sizes; a full disk shows up here as well.
    const int error = sf_close(Handle(File));
    File = nullptr;
    if ((error != 0 || Io->Error != 0) && !WriteFailed) {
      WriteFailed = true;
      if (Io->Error != 0)
        FailSystem("Cannot complete file");
      else
        Fail(TAudioError::Create, "Cannot complete file " + Path + ": " + sf_error_number(error));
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
