/*
 * Mixes scheduled sources block by block: AddSource checks a source and queues it by start frame,
 * and each Render moves queued sources that begin inside the block into the sounding list, mixes
 * them, and drops those that have played out.
 */
#include "engine/OfflineMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/MixKernel.h"
#include "engine/SampleData.h"

TOfflineMixer::TOfflineMixer(int rate, int channels, TSampleFormat format)
    : Rate(rate > 0 ? rate : 44100),
      ChannelCount(channels > 0 ? channels : 2),
      SampleFormat(format) {}

std::int64_t TOfflineMixer::SecondsToBytes(double seconds) const {
  if (!std::isfinite(seconds)) return 0;
  // Truncated toward zero before scaling to bytes: 0.5 s at 44100 Hz is 22050 frames, which at 8
  // bytes per frame gives 176400.
  const auto frames = static_cast<std::int64_t>(std::trunc(seconds * Rate));
  return frames * BytesPerFrame();
}

bool TOfflineMixer::AddSource(std::shared_ptr<const TSampleData> data, TFrame start, float gain) {
  if (!data || data->Channels <= 0 || data->Frames() <= 0) {
    LastError = TAudioError::Handle;
    return false;
  }
  if (data->Rate != Rate) {
    LastError = TAudioError::Format;
    return false;
  }
  // A start before Rendered would fall in frames already handed out, so it is refused.
  if (!std::isfinite(gain) || gain < 0.0f || start < Rendered) {
    LastError = TAudioError::Illegal;
    return false;
  }
  const TFrame end = start + data->Frames();
  Pending.push(TSource{std::move(data), start, 0, gain});
  End = std::max(End, end);
  LastError = TAudioError::Ok;
  return true;
}

bool TOfflineMixer::MixSource(TSource& source, float* out, int outChannels, TFrame frames) const {
  const TSampleData& data = *source.Data;
  const TFrame count = std::min(frames, data.Frames() - source.Played);
  MixInto(out, outChannels, data.Samples.data() + source.Played * data.Channels, data.Channels,
          count, source.Gain);
  source.Played += count;
  return source.Played >= data.Frames();
}

TFrame TOfflineMixer::Render(float* out, TFrame frames) {
  if (!out || frames <= 0 || !IsActive()) return 0;
  // Rendering stops at End: with Rendered 1000, End 1300 and 512 frames asked, 300 come back.
  const TFrame count = std::min(frames, End - Rendered);
  std::fill(out, out + count * ChannelCount, 0.0f);
  const TFrame blockEnd = Rendered + count;

  while (!Pending.empty() && Pending.top().Start < blockEnd) {
    Sounding.push_back(Pending.top());
    Pending.pop();
  }
  // Mono sources (most drum samples) are summed on one mono bus and spread to the output
  // channels once per block: that halves the work per sounding voice in a stereo mix.
  const bool useMonoBus = ChannelCount > 1;
  bool monoBusUsed = false;
  if (useMonoBus) MonoBus.assign(static_cast<std::size_t>(count), 0.0f);
  for (std::size_t i = 0; i < Sounding.size();) {
    TSource& source = Sounding[i];
    // Where in the block the source begins: with Rendered 1000 and Start 1200 it mixes from block
    // frame 200; a source already sounding gets 0.
    const TFrame offset = std::max<TFrame>(0, source.Start - Rendered);
    bool ended;
    if (useMonoBus && source.Data->Channels == 1) {
      ended = MixSource(source, MonoBus.data() + offset, 1, count - offset);
      monoBusUsed = true;
    } else {
      ended = MixSource(source, out + offset * ChannelCount, ChannelCount, count - offset);
    }
    if (ended) {
      // Removed by moving the last entry into its slot, so i stays put and the moved source is
      // mixed next; the list's order is not kept.
      if (&source != &Sounding.back()) source = std::move(Sounding.back());
      Sounding.pop_back();
    } else {
      ++i;
    }
  }
  // Gains were already applied per source, so the bus is spread at gain 1.
  if (monoBusUsed) MixInto(out, ChannelCount, MonoBus.data(), 1, count, 1.0f);
  Rendered = blockEnd;
  return count;
}
