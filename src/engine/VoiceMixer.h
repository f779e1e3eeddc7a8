#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AudioTypes.h"

// The real-time half of the engine: a fixed pool of voices mixed block by block into an
// output buffer. Mix() runs on the audio thread and never locks, allocates or blocks; the
// control side reaches it only through a fixed-capacity single-producer queue of small plain
// commands, drained at the start of every block.
//
// Control side: Start/Stop/SetGain/HasEnded may be called from one thread at a time (the
// engine serializes its callers). A voice slot is the control side's to hand out: it starts a
// slot, waits until HasEnded() reports it played out (or was stopped), and only then reuses it
// and lets go of the sample data the slot was reading.
class TVoiceMixer {
 public:
  static constexpr int PoolSize = 1024;
  static constexpr std::size_t QueueCapacity = 4096;  // a power of two

  explicit TVoiceMixer(int channels);
  TVoiceMixer(const TVoiceMixer&) = delete;
  TVoiceMixer& operator=(const TVoiceMixer&) = delete;

  int Channels() const { return ChannelCount; }

  // Control side. False when `voice` is out of range or the queue is full (nothing sent).
  // Start: the voice plays `frames` frames of `data` (dataChannels interleaved, which must
  // stay valid until HasEnded) from output frame `startFrame` on; a frame already mixed
  // means the next block's first frame.
  bool Start(int voice, const float* data, TFrame frames, int dataChannels, float gain,
             TFrame startFrame);
  bool Stop(int voice);
  bool SetGain(int voice, float gain);
  // True once a started voice has played to its end or been stopped, as seen by the mixer.
  bool HasEnded(int voice) const;

  // Audio side: drains the queue, then mixes the next `frames` frames into `out` (overwritten,
  // frames x Channels() floats).
  void Mix(float* out, int frames);

  // Any thread: frames mixed so far (the output frame the next block starts at).
  TFrame MixedFrames() const { return Mixed.load(std::memory_order_acquire); }
  // Any thread: voices started and not yet ended, as of the last block.
  int ActiveVoices() const { return ActiveCountShared.load(std::memory_order_relaxed); }

 private:
  enum class TKind : std::uint8_t { Start, Stop, Gain };
  struct TCommand {
    TKind Kind = TKind::Stop;
    int Voice = 0;
    const float* Data = nullptr;
    TFrame Frames = 0;
    TFrame StartFrame = 0;
    int DataChannels = 0;
    float Gain = 1.0f;
  };
  struct TVoice {
    const float* Data = nullptr;
    TFrame Frames = 0;
    TFrame Played = 0;
    TFrame StartFrame = 0;
    int DataChannels = 0;
    float Gain = 1.0f;
    int ListIndex = -1;  // position in Active, -1 when silent
  };

  bool Push(const TCommand& command);
  void Apply(const TCommand& command);
  void Deactivate(int voice);

  int ChannelCount;

  // Queue: Tail is written by the producer, Head by the mixer.
  std::vector<TCommand> Queue;
  alignas(64) std::atomic<std::size_t> Head{0};
  alignas(64) std::atomic<std::size_t> Tail{0};

  // Audio-thread state.
  std::vector<TVoice> Voices;
  std::vector<int> Active;  // capacity PoolSize, never grows past it
  TFrame MixedLocal = 0;

  std::unique_ptr<std::atomic<bool>[]> Ended;
  std::atomic<TFrame> Mixed{0};
  std::atomic<int> ActiveCountShared{0};
};
