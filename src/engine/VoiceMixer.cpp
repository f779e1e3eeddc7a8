/*
 * Runs a voice pool without locks: control calls build small commands and Push them into a ring,
 * and Mix drains the ring at the start of each block, applies every command, then adds each due
 * active voice into the zeroed output. Active lists playing slots compactly; Deactivate removes
 * one and publishes its end through Ended, which HasEnded reads.
 */
#include "engine/VoiceMixer.h"

#include <algorithm>

#include "engine/MixKernel.h"

// All slots start as ended, so HasEnded is true for a slot never started; reserving Active up
// front keeps Mix from allocating.
TVoiceMixer::TVoiceMixer(int channels)
    : ChannelCount(channels > 0 ? channels : 2),
      Queue(QueueCapacity),
      Voices(PoolSize),
      Ended(new std::atomic<bool>[PoolSize]) {
  Active.reserve(PoolSize);
  for (int i = 0; i < PoolSize; ++i) Ended[i].store(true, std::memory_order_relaxed);
}

bool TVoiceMixer::Push(const TCommand& command) {
  const std::size_t tail = Tail.load(std::memory_order_relaxed);
  const std::size_t head = Head.load(std::memory_order_acquire);
  // Head and Tail only grow, so their difference counts queued commands; masking picks the slot,
  // so tail 4097 lands in slot 1.
  if (tail - head >= QueueCapacity) return false;
  Queue[tail & (QueueCapacity - 1)] = command;
  // The release publishes the command, and the Ended store made before it, to the mixer's acquire
  // load of Tail.
  Tail.store(tail + 1, std::memory_order_release);
  return true;
}

bool TVoiceMixer::Start(int voice, const float* data, TFrame frames, int dataChannels, float gain,
                        TFrame startFrame) {
  if (voice < 0 || voice >= PoolSize || !data || frames <= 0 || dataChannels <= 0) return false;
  TCommand command;
  command.Kind = TKind::Start;
  command.Voice = voice;
  command.Data = data;
  command.Frames = frames;
  command.StartFrame = startFrame;
  command.DataChannels = dataChannels;
  command.Gain = gain;
  // The mixer sets it back once the voice is done; the queue's release orders this store first.
  Ended[voice].store(false, std::memory_order_relaxed);
  if (Push(command)) return true;
  // Queue full: the voice was never sent, so it is marked ended again.
  Ended[voice].store(true, std::memory_order_relaxed);
  return false;
}

bool TVoiceMixer::Stop(int voice) {
  if (voice < 0 || voice >= PoolSize) return false;
  TCommand command;
  command.Kind = TKind::Stop;
  command.Voice = voice;
  return Push(command);
}

bool TVoiceMixer::SetGain(int voice, float gain) {
  if (voice < 0 || voice >= PoolSize) return false;
  TCommand command;
  command.Kind = TKind::Gain;
  command.Voice = voice;
  command.Gain = gain;
  return Push(command);
}

bool TVoiceMixer::HasEnded(int voice) const {
  if (voice < 0 || voice >= PoolSize) return true;
  return Ended[voice].load(std::memory_order_acquire);
}

void TVoiceMixer::Deactivate(int voice) {
  TVoice& v = Voices[voice];
  const int index = v.ListIndex;
  // Already silent, as when Stop reaches a voice that has played out.
  if (index < 0) return;
  // Swap-remove in constant time: the last active voice takes the freed position and its ListIndex
  // follows.
  const int last = Active.back();
  Active[index] = last;
  Voices[last].ListIndex = index;
  Active.pop_back();
  v.ListIndex = -1;
  v.Data = nullptr;
  // Release after dropping Data, paired with HasEnded's acquire, so the control side sees the slot
  // no longer reading once it sees true.
  Ended[voice].store(true, std::memory_order_release);
}

void TVoiceMixer::Apply(const TCommand& command) {
  TVoice& v = Voices[command.Voice];
  switch (command.Kind) {
    case TKind::Start:
      v.Data = command.Data;
      v.Frames = command.Frames;
      v.Played = 0;
      v.StartFrame = command.StartFrame;
      v.DataChannels = command.DataChannels;
      v.Gain = command.Gain;
      // Restarting a playing voice keeps its place in Active and only rewinds it.
      if (v.ListIndex < 0) {
        v.ListIndex = static_cast<int>(Active.size());
        Active.push_back(command.Voice);  // within the reserved capacity: one entry per slot
      }
      break;
    case TKind::Stop:
      Deactivate(command.Voice);
      break;
    case TKind::Gain:
      v.Gain = command.Gain;
      break;
  }
}

void TVoiceMixer::Mix(float* out, int frames) {
  std::size_t head = Head.load(std::memory_order_relaxed);
  const std::size_t tail = Tail.load(std::memory_order_acquire);
  for (; head != tail; ++head) Apply(Queue[head & (QueueCapacity - 1)]);
  // Frees the drained slots for Push, which reads Head with acquire.
  Head.store(head, std::memory_order_release);

  std::fill(out, out + static_cast<std::size_t>(frames) * ChannelCount, 0.0f);
  const TFrame blockStart = MixedLocal;
  const TFrame blockEnd = blockStart + frames;
  for (std::size_t i = 0; i < Active.size();) {
    const int voice = Active[i];
    TVoice& v = Voices[voice];
    if (v.StartFrame >= blockEnd) {
      ++i;
      continue;
    }
    // A voice due at a frame already mixed starts with this block.
    const TFrame offset = std::max<TFrame>(0, v.StartFrame - blockStart);
    // blockStart 1000, StartFrame 1010 and 256 frames give offset 10 and at most 246 frames from
    // this voice.
    const TFrame count = std::min<TFrame>(frames - offset, v.Frames - v.Played);
    MixInto(out + offset * ChannelCount, ChannelCount, v.Data + v.Played * v.DataChannels,
            v.DataChannels, count, v.Gain);
    v.Played += count;
    if (v.Played >= v.Frames)
      Deactivate(voice);  // moves the last active voice into slot i
    else
      ++i;
  }
  MixedLocal = blockEnd;
  Mixed.store(blockEnd, std::memory_order_release);
  ActiveCountShared.store(static_cast<int>(Active.size()), std::memory_order_relaxed);
}
