#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "engine/AudioTypes.h"

class TSampleData;

// Mixes decoded sounds placed at exact output frames into blocks of interleaved floats, for
// rendering to a file rather than to a device. The mix ends once every source added so far has
// played to its end: Render then returns fewer frames than asked, and IsActive() turns false.
// A mixer without any source has already ended.
//
// Sources may be added while rendering goes on, as long as they start at or after Position():
// a caller can place one stretch of a song, render up to where the next stretch begins, and
// so keep memory independent of the song's length. Many sources may share one TSampleData.
class TOfflineMixer {
 public:
  // `format` only sets how positions are counted in bytes (SecondsToBytes); mixing is in float.
  TOfflineMixer(int rate, int channels, TSampleFormat format = TSampleFormat::Float32);

  int SampleRate() const { return Rate; }
  int Channels() const { return ChannelCount; }
  TSampleFormat Format() const { return SampleFormat; }
  int BytesPerFrame() const { return ChannelCount * BytesPerSample(SampleFormat); }

  // A duration as a byte count of this mixer's format, in whole frames (the fraction of a
  // frame is dropped, toward zero).
  std::int64_t SecondsToBytes(double seconds) const;
  // A byte count as frames (partial frames dropped).
  TFrame BytesToFrames(std::int64_t bytes) const { return bytes / BytesPerFrame(); }

  // Places `data` so that its first frame sounds at output frame `start`, scaled by `gain`
  // (0 = silent, 1 = unchanged, above 1 louder). The data must have the mixer's rate; a mono
  // source sounds on every channel, a wider one is folded down (see MixInto). False (Error() tells
  // why, nothing added) for null or empty data, another rate, a negative or non-finite gain, or a
  // start before Position().
  bool AddSource(std::shared_ptr<const TSampleData> data, TFrame start, float gain = 1.0f);
  bool AddSourceAtByte(std::shared_ptr<const TSampleData> data, std::int64_t startByte,
                       float gain = 1.0f) {
    return AddSource(std::move(data), BytesToFrames(startByte), gain);
  }

  // Renders the next frames into `out` (frames x Channels() floats): up to `frames`, fewer
  // only where the mix ends. Returns the number rendered, 0 once the mix has ended.
  TFrame Render(float* out, TFrame frames);

  // True while some source has not played to its end.
  bool IsActive() const { return Rendered < End; }
  // Frames rendered so far: the output frame the next Render starts at.
  TFrame Position() const { return Rendered; }
  // Output frame at which the last source added so far ends.
  TFrame EndFrame() const { return End; }
  // Sources added and not yet played out (waiting or sounding).
  std::size_t SourceCount() const { return Pending.size() + Sounding.size(); }
  TAudioError Error() const { return LastError; }

 private:
  struct TSource {
    std::shared_ptr<const TSampleData> Data;
    TFrame Start = 0;
    TFrame Played = 0;  // frames of Data already mixed
    float Gain = 1.0f;
  };
  struct TLaterStart {
    bool operator()(const TSource& a, const TSource& b) const { return a.Start > b.Start; }
  };

  // Mixes `frames` frames of `source` into `out` (outChannels interleaved); true when the
  // source has ended.
  bool MixSource(TSource& source, float* out, int outChannels, TFrame frames) const;

  int Rate;
  int ChannelCount;
  TSampleFormat SampleFormat;
  TFrame Rendered = 0;
  TFrame End = 0;
  std::priority_queue<TSource, std::vector<TSource>, TLaterStart> Pending;
  std::vector<TSource> Sounding;
  std::vector<float> MonoBus;  // scratch of one block, reused
  TAudioError LastError = TAudioError::Ok;
};
