#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/AudioTypes.h"

class TSampleData;

// Decodes whole sound files (WAV, FLAC, OGG Vorbis, MP3 and whatever else libsndfile reads)
// into memory at a chosen rate and channel count. Bad files never crash or hang it, and it
// never allocates more than a fixed bound, whatever a file's header claims.
//
// Channel rules: a mono source is copied to every output channel at full level; otherwise
// output channel c is the average of the source channels c, c + n, c + 2n... (n = output
// channels), so any source folds into mono as the average of all its channels.
class TSampleDecoder {
 public:
  // Upper bound of one decoded sound, in float values (about 12 minutes of 44.1 kHz stereo).
  static constexpr std::int64_t MaxSamples = std::int64_t{64} * 1024 * 1024;
  static constexpr int MaxChannels = 32;
  // Decoded values beyond this magnitude (60 dB above full scale), and NaN or infinity, become
  // silence: no recording holds them, and a mix or a float file must never carry them.
  static constexpr float MaxMagnitude = 1000.0f;

  // `rate` and `channels` of the decoded result.
  TSampleDecoder(int rate, int channels) : Rate(rate), Channels(channels) {}

  // The whole file, or null with Error() and ErrorText() telling why. Only a regular file is
  // read, and opening never blocks (a FIFO is refused, not waited on).
  std::shared_ptr<const TSampleData> Decode(const std::string& path);
  // Whether Decode would find a sound there, judged by the file's header alone: it is a
  // regular file, libsndfile reads its header, and its channels, rate and length are within
  // bounds. Much cheaper than decoding, for describing a song without playing it.
  bool Probe(const std::string& path);

  TAudioError Error() const { return LastError; }
  const std::string& ErrorText() const { return LastErrorText; }
  // Why the last file failed, in a few words for a list of files: "not found", "unreadable",
  // "not a file", "empty", "not audio or damaged", "damaged", "too many channels",
  // "unsupported sample rate", "no audio", "too long". Empty after a success.
  const std::string& Reason() const { return LastReason; }
  // Size in bytes and modification time (nanoseconds since the epoch) of the file last
  // opened, as it was when it was read; 0 when it could not be opened.
  std::int64_t OpenedSize() const { return FileSize; }
  std::int64_t OpenedTime() const { return FileTime; }

  // Mono files stay mono (only their rate is converted): for mixers that spread a mono source
  // over every channel themselves, which then costs half the memory and mixing work.
  void SetKeepMono(bool keepMono) { KeepMono = keepMono; }

  // `source` converted to `rate` and `channels` (soxr for the rate). Null when the parameters
  // are out of range or the result would exceed MaxSamples.
  static std::shared_ptr<TSampleData> Convert(const TSampleData& source, int rate, int channels);

  static bool ValidRate(int rate) { return rate >= 1000 && rate <= 768000; }
  static bool ValidChannels(int channels) { return channels >= 1 && channels <= MaxChannels; }

 private:
  struct TOpenedFile;
  bool Open(const std::string& path, TOpenedFile& opened);
  bool Fail(TAudioError error, const std::string& reason, const std::string& text);

  int Rate;
  int Channels;
  bool KeepMono = false;
  TAudioError LastError = TAudioError::Ok;
  std::string LastErrorText;
  std::string LastReason;
  std::int64_t FileSize = 0;
  std::int64_t FileTime = 0;
};
