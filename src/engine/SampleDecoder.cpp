/*
 * Reads whole sound files through libsndfile and reshapes them with soxr and a channel mapper.
 * Open checks the path, the descriptor's stamp and the header, recording any failure through Fail.
 * Probe adds a length estimate on top of Open. Decode reads chunks under the MaxSamples bound,
 * zeroing absurd values, then passes the result to Convert, which folds channels, resamples and
 * spreads channels only as needed. TOpenedFile releases the handle and the descriptor on every
 * return.
 */
#include "engine/SampleDecoder.h"

#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/NativeFile.h"
#include "engine/SampleData.h"

// An open sound file: the descriptor and libsndfile's handle on it, closed in that order
// reversed.
struct TSampleDecoder::TOpenedFile {
  struct TSndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
  };
  TOpenedFile() = default;
  TOpenedFile(const TOpenedFile&) = delete;
  TOpenedFile& operator=(const TOpenedFile&) = delete;
  ~TOpenedFile() { Close(); }
  void Close() {
    // The handle is released first: opened with SF_FALSE, libsndfile leaves the descriptor to us,
    // so it is closed after, and resetting Fd to -1 makes a second Close do nothing.
    File.reset();
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }

  int Fd = -1;
  std::unique_ptr<SNDFILE, TSndFileCloser> File;
  SF_INFO Info{};
};

namespace {

// Folds or spreads interleaved frames from `inChannels` to `outChannels` (see the class
// comment for the rule). `out` holds frames x outChannels values.
void MapChannels(const float* in, TFrame frames, int inChannels, float* out, int outChannels) {
  // A mono source is copied to every output channel at full level, with no averaging.
  if (inChannels == 1) {
    for (TFrame f = 0; f < frames; ++f)
      for (int c = 0; c < outChannels; ++c) out[f * outChannels + c] = in[f];
    return;
  }
  for (int c = 0; c < outChannels; ++c) {
    int sources = 0;
    // Counts the source channels folding into output c: with 6 inputs and 2 outputs, channel 0
    // takes 0, 2 and 4, so sources is 3 and scale 1/3.
    for (int k = c; k < inChannels; k += outChannels) ++sources;
    if (sources == 0) {
      // More output than input channels: repeat the input channels in turn.
      const int k = c % inChannels;
      for (TFrame f = 0; f < frames; ++f) out[f * outChannels + c] = in[f * inChannels + k];
      continue;
    }
    const float scale = 1.0f / static_cast<float>(sources);
    for (TFrame f = 0; f < frames; ++f) {
      float sum = 0.0f;
      for (int k = c; k < inChannels; k += outChannels) sum += in[f * inChannels + k];
      out[f * outChannels + c] = sum * scale;
    }
  }
}

// Allocates the whole output at once; Convert checks the size bound before spreading out, and
// folding down only shrinks it.
std::shared_ptr<TSampleData> MapChannels(const TSampleData& source, int channels) {
  const TFrame frames = source.Frames();
  std::vector<float> out(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  MapChannels(source.Samples.data(), frames, source.Channels, out.data(), channels);
  return std::make_shared<TSampleData>(source.Rate, channels, std::move(out));
}

std::shared_ptr<TSampleData> Resample(const TSampleData& source, int rate) {
  const TFrame inFrames = source.Frames();
  const double ratio = static_cast<double>(rate) / source.Rate;
  // One spare frame past the rounded-up ratio: 1000 frames from 44100 to 88200 Hz give 2000 + 1 =
  // 2001. Checked in double so a huge estimate cannot overflow.
  const double outFramesEstimate = std::ceil(static_cast<double>(inFrames) * ratio) + 1.0;
  if (outFramesEstimate * source.Channels > static_cast<double>(TSampleDecoder::MaxSamples))
    return nullptr;
  const auto outFrames = static_cast<std::size_t>(outFramesEstimate);
  std::vector<float> out(outFrames * static_cast<std::size_t>(source.Channels));

  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  std::size_t done = 0;
  const soxr_error_t error =
      soxr_oneshot(source.Rate, rate, static_cast<unsigned>(source.Channels), source.Samples.data(),
                   static_cast<std::size_t>(inFrames), nullptr, out.data(), outFrames, &done, &io,
                   &quality, nullptr);
  if (error) return nullptr;
  // Shrinks to the frames soxr actually produced, which can be fewer than the estimate.
  out.resize(done * static_cast<std::size_t>(source.Channels));
  return std::make_shared<TSampleData>(rate, source.Channels, std::move(out));
}

// NaN fails both comparisons, so it is zeroed along with infinities and absurd values.
void ZeroAbsurdValues(float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const float v = values[i];
    if (!(v >= -TSampleDecoder::MaxMagnitude && v <= TSampleDecoder::MaxMagnitude))
      values[i] = 0.0f;
  }
}

}  // namespace

// Records the failure in all three fields and returns false, so callers can return it directly.
bool TSampleDecoder::Fail(TAudioError error, const std::string& reason, const std::string& text) {
  LastError = error;
  LastReason = reason;
  LastErrorText = text;
  return false;
}

bool TSampleDecoder::Open(const std::string& path, TOpenedFile& opened) {
  LastError = TAudioError::Ok;
  LastReason.clear();
  LastErrorText.clear();
  FileSize = 0;
  FileTime = 0;
  // Opened without blocking, and read only when it is a regular file: opening a FIFO for
  // reading would wait for a writer forever, and a device might never end.
  const int fd = path.empty() ? -1 : TNativeFile::OpenForReading(path);
  if (fd < 0) {
    // An empty path counts as not found; errno is read right after the failed open.
    const int error = path.empty() ? ENOENT : errno;
    if (error == ENOENT || error == ENOTDIR)
      return Fail(TAudioError::FileOpen, "not found", "File not found: " + path);
    // Windows refuses to open a folder as a file at all.
    if (TNativeFile::Exists(path) && !TNativeFile::IsRegularFile(path))
      return Fail(TAudioError::FileOpen, "not a file", "Not a file: " + path);
    return Fail(TAudioError::FileOpen, "unreadable",
                "Cannot open file: " + path + " (" + std::strerror(error) + ")");
  }
  // Stored before the checks below, so TOpenedFile closes the descriptor on every later failure.
  opened.Fd = fd;
  const auto stamp = TNativeFile::StampOf(fd);
  if (!stamp) return Fail(TAudioError::FileOpen, "not a file", "Not a file: " + path);
  FileSize = stamp->Size;
  FileTime = stamp->ModifiedNs;
  if (FileSize == 0) return Fail(TAudioError::FileFormat, "empty", "File is empty: " + path);

  // SF_FALSE keeps libsndfile from closing the descriptor, which Close shuts itself after
  // releasing the handle.
  opened.File.reset(sf_open_fd(fd, SFM_READ, &opened.Info, SF_FALSE));
  const SF_INFO& sound = opened.Info;
  if (!opened.File) {
    return Fail(TAudioError::FileFormat, "not audio or damaged",
                "Not an audio file or damaged: " + path + " (" + sf_strerror(nullptr) + ")");
  }
  if (!ValidChannels(sound.channels)) {
    return Fail(TAudioError::FileFormat, "too many channels",
                "Unsupported channel count " + std::to_string(sound.channels) + ": " + path);
  }
  if (!ValidRate(sound.samplerate)) {
    return Fail(TAudioError::FileFormat, "unsupported sample rate",
                "Unsupported sample rate " + std::to_string(sound.samplerate) + ": " + path);
  }
  if (sound.frames <= 0)
    return Fail(TAudioError::FileFormat, "no audio", "File contains no audio: " + path);
  return true;
}

bool TSampleDecoder::Probe(const std::string& path) {
  TOpenedFile opened;
  if (!Open(path, opened)) return false;
  // The header's length, as the decoded sound would hold it at this rate.
  const double values = static_cast<double>(opened.Info.frames) * Rate / opened.Info.samplerate *
                        opened.Info.channels;
  // Computed in double: 1,000,000 stereo frames at 22050 Hz decoded at 44100 Hz give 4,000,000
  // values, well under MaxSamples (67,108,864).
  if (values > static_cast<double>(MaxSamples))
    return Fail(TAudioError::Memory, "too long", "File is too long: " + path);
  return true;
}

std::shared_ptr<TSampleData> TSampleDecoder::Convert(const TSampleData& source, int rate,
                                                     int channels) {
  // Invalid source formats are refused too, so neither a zero channel count nor a zero rate
  // reaches MapChannels or Resample.
  if (!ValidRate(rate) || !ValidChannels(channels) || !ValidRate(source.Rate) ||
      !ValidChannels(source.Channels))
    return nullptr;
  // Fold down before resampling and spread out after it: soxr then works on fewer channels.
  std::shared_ptr<TSampleData> data;
  const TSampleData* current = &source;
  // Folding first: 6 channels at 96 kHz to stereo at 48 kHz resamples 2 channels instead of 6.
  if (channels < current->Channels) {
    data = MapChannels(*current, channels);
    current = data.get();
  }
  if (rate != current->Rate) {
    data = Resample(*current, rate);
    if (!data) return nullptr;
    current = data.get();
  }
  // Channels still differing here means more output than input channels, so the size bound is
  // checked before allocating.
  if (channels != current->Channels) {
    if (static_cast<double>(current->Frames()) * channels > static_cast<double>(MaxSamples))
      return nullptr;
    data = MapChannels(*current, channels);
    current = data.get();
  }
  // Nothing needed changing: the caller still receives a fresh copy, never the source itself.
  if (!data) data = std::make_shared<TSampleData>(source);
  return data;
}

std::shared_ptr<const TSampleData> TSampleDecoder::Decode(const std::string& path) {
  LastError = TAudioError::Ok;
  LastReason.clear();
  LastErrorText.clear();
  // The decoder's own output format is checked before any file is opened.
  if (!ValidRate(Rate) || !ValidChannels(Channels)) {
    Fail(TAudioError::Format, "unsupported output format",
         "Unsupported output format: " + std::to_string(Rate) + " Hz, " + std::to_string(Channels) +
             " channels");
    return nullptr;
  }

  TOpenedFile opened;
  if (!Open(path, opened)) return nullptr;
  const SF_INFO& info = opened.Info;
  const std::uintmax_t fileSize = static_cast<std::uintmax_t>(FileSize);
  SNDFILE* const file = opened.File.get();

  const int channels = info.channels;
  // The header's frame count is only a hint: it may be absurd. Reserve no more than the file
  // could plausibly hold, and stop at MaxSamples whatever it says.
  const std::int64_t claimed = info.frames > MaxSamples ? MaxSamples : info.frames * channels;
  const auto plausible = static_cast<std::int64_t>(
      std::min<std::uintmax_t>(fileSize * 16 + 65536, static_cast<std::uintmax_t>(MaxSamples)));
  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(std::min(claimed, plausible)));

  constexpr sf_count_t ChunkFrames = 16384;
  std::vector<float> chunk(static_cast<std::size_t>(ChunkFrames * channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(file, chunk.data(), ChunkFrames);
    // Zero or negative ends the loop at end of file or on a read error; sf_error below tells them
    // apart.
    if (got <= 0) break;
    const std::int64_t values = got * channels;
    // Checked before appending, so samples never holds more than MaxSamples values.
    if (static_cast<std::int64_t>(samples.size()) + values > MaxSamples) {
      Fail(TAudioError::Memory, "too long", "File is too long: " + path);
      return nullptr;
    }
    // Before any conversion: resampling would smear one bad value over its neighbours.
    ZeroAbsurdValues(chunk.data(), static_cast<std::size_t>(values));
    // Only the values read this time are appended, since a read can return fewer frames than
    // asked.
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + values);
  }
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    Fail(TAudioError::FileFormat, "damaged",
         "Damaged audio file: " + path + " (" + sf_strerror(file) + ")");
    return nullptr;
  }
  if (samples.empty()) {
    Fail(TAudioError::FileFormat, "no audio", "File contains no audio: " + path);
    return nullptr;
  }
  opened.Close();

  auto decoded = std::make_shared<TSampleData>(info.samplerate, channels, std::move(samples));
  // KeepMono lets a mono file stay at one channel; any other source takes the decoder's channel
  // count.
  const int wanted = KeepMono && decoded->Channels == 1 ? 1 : Channels;
  if (decoded->Rate == Rate && decoded->Channels == wanted) return decoded;
  auto converted = Convert(*decoded, Rate, wanted);
  // Both formats passed validation above, so Convert's null here is reported as too long.
  if (!converted) {
    Fail(TAudioError::Memory, "too long", "File is too long: " + path);
    return nullptr;
  }
  return converted;
}
