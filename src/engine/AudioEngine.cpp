#include "engine/AudioEngine.h"

#include <portaudio.h>
#if __has_include(<pa_linux_alsa.h>)
#include <pa_linux_alsa.h>
#define RUXBEAT_HAVE_PA_ALSA 1
#endif

#ifdef __linux__
#include <dirent.h>
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/DeviceClock.h"
#include "engine/JackOutput.h"
#include "engine/NativeFile.h"
#include "engine/OutputDeviceMatch.h"
#include "engine/OutputDevices.h"
#include "engine/PortAudioSession.h"
#include "engine/SampleData.h"
#include "engine/SampleDecoder.h"
#include "engine/VoiceMixer.h"
#include "engine/WavWriter.h"

namespace {

constexpr int DefaultRate = 44100;
constexpr int DefaultChannels = 2;
constexpr int MaxVoicesPerSample = 65535;

// The null and capture devices pull blocks of 256 frames (5.8 ms at 44.1 kHz) on the clock.
constexpr int NullBlockFrames = 256;
// Their constant latency: a voice scheduled for "now" lands 2048 frames (46 ms) later, which
// leaves a late timer tick about 40 ms before its frame has been mixed already.
constexpr TFrame NullLatencyFrames = 2048;
// PortAudio callback block.
constexpr int DeviceBlockFrames = 256;
// The device's buffer at least: 40 ms of a busy machine do not starve it.
constexpr double DeviceBufferSeconds = 0.040;
// How long opening a real output waits for it to pull blocks steadily (see TDeviceClock).
constexpr auto LongestSettling = std::chrono::seconds(2);

// Channel handles: the voice slot in the low bits, a generation counter above it, so a handle
// of a voice that has ended never reaches the slot's next voice.
constexpr int SlotBits = 10;
static_assert((1 << SlotBits) == TVoiceMixer::PoolSize);
constexpr std::uint32_t SlotMask = (1u << SlotBits) - 1;
constexpr std::uint32_t MaxGeneration = (1u << (32 - SlotBits)) - 1;

// A voice reserved by another thread is between its get-channel and its play; it is taken
// back only once it has been left unplayed this long (its thread gave up on it).
constexpr auto AbandonedAfter = std::chrono::seconds(1);

enum class TDeviceKind { None, Null, Capture, PortAudio, Jack };
enum class TSlotState : std::uint8_t { Free, Reserved, Playing };

struct TSlot {
  TSlotState State = TSlotState::Free;
  std::uint32_t Generation = 1;
  TSampleHandle Sample = 0;
  // Who reserved the voice and when: only its own thread's next request, or anyone's once it
  // has lain unplayed for a while, may take it back.
  std::thread::id Owner;
  TClockTime ReservedAt{};
  // Keeps the audio alive while the mixer reads it, even after the sample was freed.
  std::shared_ptr<const TSampleData> Data;
  float Volume = 1.0f;
};

struct TSampleEntry {
  std::shared_ptr<const TSampleData> Data;
  int MaxVoices = 32;
  int Voices = 0;  // slots reserved or playing
};

// Every block we mix reaches a PulseAudio server through its client library's own thread in
// our process ("threaded-ml"). On a busy machine that ordinary thread waits its turn for tens
// of milliseconds, the server runs dry and plays silence, and every later hit sounds late. It
// gets the real-time priority our callback has (where the system allows; otherwise nothing
// changes). It does no work of ours: it only passes the blocks on.
void RaiseSoundServerThreads() {
#ifdef __linux__
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) continue;
    char name[32] = {};
    const bool read = std::fgets(name, sizeof name, file) != nullptr;
    std::fclose(file);
    if (!read || std::string_view(name).substr(0, 11) != "threaded-ml") continue;
    sched_param param{};
    param.sched_priority = 1;
    sched_setscheduler(static_cast<pid_t>(std::atoi(entry->d_name)), SCHED_FIFO, &param);
  }
  closedir(tasks);
#endif
}

bool Fail(TAudioError error) {
  SetAudioError(error);
  return false;
}

bool Succeed() {
  SetAudioError(TAudioError::Ok);
  return true;
}

bool ValidVolume(float volume) {
  return std::isfinite(volume) && volume >= 0.0f;
}

}  // namespace

struct TAudioEngine::TImpl {
  mutable std::mutex Mutex;

  TDeviceKind Kind = TDeviceKind::None;
  int Rate = DefaultRate;
  int OutChannels = DefaultChannels;
  TFrame Latency = 0;
  std::unique_ptr<TVoiceMixer> Mixer;

  // Null and capture devices: our own thread pulls the mixer on the steady clock.
  std::thread Thread;
  std::atomic<bool> StopThread{false};
  TClockTime StartTime{};
  std::unique_ptr<TWavWriter> Capture;
  bool CaptureFailed = false;  // written by the device thread, read after it has ended
  // Why the output could not be opened, or why its capture file could not be written.
  std::string OutputErrorText;

  // PortAudio: the callback tells the device clock when each block is pulled; it maps the
  // due times of voices to frames.
  std::unique_ptr<TPortAudioSession> Session;
  PaStream* Stream = nullptr;
  std::unique_ptr<TDeviceClock> Clock;
  std::atomic<int> Underruns{0};
  // JACK (a client of our own, same clock): the server's frame count minus ours, at the last
  // cycle (it changes only when the server skips frames).
  std::unique_ptr<TJackOutput> Jack;
  std::atomic<std::uint32_t> JackFrameOffset{0};

  std::unordered_map<TSampleHandle, TSampleEntry> Samples;
  TSampleHandle NextSample = 1;
  // Decoded files by path, size, modification time, rate and channels, for as long as some
  // sample still holds them: loading an unchanged file again shares its audio.
  using TDecodedKey = std::tuple<std::string, std::int64_t, std::int64_t, int, int>;
  std::map<TDecodedKey, std::weak_ptr<const TSampleData>> Decoded;
  std::vector<TSlot> Slots{static_cast<std::size_t>(TVoiceMixer::PoolSize)};
  std::vector<int> FreeSlots;
  std::vector<int> ReservedSlots;
  std::vector<int> PlayingSlots;

  TImpl() {
    // Sized once, so handing out and starting voices never allocates.
    FreeSlots.reserve(TVoiceMixer::PoolSize);
    ReservedSlots.reserve(TVoiceMixer::PoolSize);
    PlayingSlots.reserve(TVoiceMixer::PoolSize);
    for (int i = TVoiceMixer::PoolSize - 1; i >= 0; --i) FreeSlots.push_back(i);
  }

  bool IsOpen() const { return Kind != TDeviceKind::None; }

  static TChannelHandle MakeHandle(int slot, std::uint32_t generation) {
    return (generation << SlotBits) | static_cast<std::uint32_t>(slot);
  }

  // The slot a handle names, or -1 when the handle is stale or was never given out.
  int SlotOf(TChannelHandle channel) const {
    if (channel == 0) return -1;
    const int slot = static_cast<int>(channel & SlotMask);
    const TSlot& s = Slots[static_cast<std::size_t>(slot)];
    if (s.State == TSlotState::Free || s.Generation != (channel >> SlotBits)) return -1;
    return slot;
  }

  static void RemoveFrom(std::vector<int>& list, int slot) {
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  }

  // Gives a slot back to the pool; its data is let go here, on the control side.
  void ReleaseSlot(int slot) {
    TSlot& s = Slots[static_cast<std::size_t>(slot)];
    auto entry = Samples.find(s.Sample);
    if (entry != Samples.end()) --entry->second.Voices;
    s.State = TSlotState::Free;
    s.Sample = 0;
    s.Data.reset();
    s.Volume = 1.0f;
    s.Owner = {};
    s.Generation = s.Generation >= MaxGeneration ? 1 : s.Generation + 1;
    FreeSlots.push_back(slot);
  }

  // Frees the slots of voices the mixer has finished with.
  void Reclaim() {
    if (!Mixer) return;
    for (std::size_t i = 0; i < PlayingSlots.size();) {
      const int slot = PlayingSlots[i];
      if (Mixer->HasEnded(slot)) {
        PlayingSlots[i] = PlayingSlots.back();
        PlayingSlots.pop_back();
        ReleaseSlot(slot);
      } else {
        ++i;
      }
    }
  }

  // Releases reserved voices that were never played: of one sample, or of all (sample 0).
  // With `forRequest`, only those that the calling thread reserved itself (a thread asking
  // again has given up on its earlier voice) or that have been abandoned: another thread's
  // fresh reservation is about to be played, and taking it would silence that hit.
  void ReleaseReserved(TSampleHandle sample, bool forRequest) {
    const std::thread::id self = std::this_thread::get_id();
    const TClockTime now = forRequest ? TClock::now() : TClockTime{};
    for (std::size_t i = 0; i < ReservedSlots.size();) {
      const int slot = ReservedSlots[i];
      const TSlot& s = Slots[static_cast<std::size_t>(slot)];
      const bool ours = !forRequest || s.Owner == self || now - s.ReservedAt >= AbandonedAfter;
      if ((sample == 0 || s.Sample == sample) && ours) {
        ReservedSlots[i] = ReservedSlots.back();
        ReservedSlots.pop_back();
        ReleaseSlot(slot);
      } else {
        ++i;
      }
    }
  }

  // Starts a reserved voice at `frame`, or with the next block when none is given.
  bool Play(TChannelHandle channel, std::optional<TFrame> frame) {
    Reclaim();
    const int slot = SlotOf(channel);
    if (slot < 0) return Fail(TAudioError::Handle);
    if (!IsOpen()) return Fail(TAudioError::Init);
    TSlot& s = Slots[static_cast<std::size_t>(slot)];
    if (s.State == TSlotState::Playing) return Succeed();  // already sounding: left as it is
    const TSampleData& data = *s.Data;
    const TFrame start = frame ? *frame : Mixer->MixedFrames();
    if (!Mixer->Start(slot, data.Samples.data(), data.Frames(), data.Channels, s.Volume, start))
      return Fail(TAudioError::Unknown);
    s.State = TSlotState::Playing;
    RemoveFrom(ReservedSlots, slot);
    PlayingSlots.push_back(slot);
    return Succeed();
  }

  TFrame FrameForTime(TClockTime time) const {
    switch (Kind) {
      case TDeviceKind::None:
        return 0;
      case TDeviceKind::Null:
      case TDeviceKind::Capture: {
        const double seconds = std::chrono::duration<double>(time - StartTime).count();
        return std::llround(seconds * Rate) + Latency;
      }
      case TDeviceKind::PortAudio:
      case TDeviceKind::Jack:
        return std::llround(Clock->FrameAt(time));
    }
    return 0;
  }

  // Frames from a voice's due time to the speakers. JACK's part may change while the output
  // runs (the server reports it once our ports are connected, and again when connections
  // change), so it is read each time.
  TFrame OutputLatency() const {
    return Kind == TDeviceKind::Jack ? Clock->Lead() + Jack->PlaybackLatency() : Latency;
  }

  // The output frame of the server's frame `jackFrame` (JACK only): counted from the last
  // cycle's, as JACK's count wraps at 2^32.
  TFrame MixerFrameOf(std::uint32_t jackFrame) const {
    const TFrame mixed = Mixer->MixedFrames();
    const std::uint32_t jackOfMixed =
        static_cast<std::uint32_t>(mixed) + JackFrameOffset.load(std::memory_order_acquire);
    return mixed + static_cast<std::int32_t>(jackFrame - jackOfMixed);
  }

  bool HasDeviceClock() const {
    return Kind == TDeviceKind::PortAudio || Kind == TDeviceKind::Jack;
  }

  void NullDeviceLoop() {
    std::vector<float> block(static_cast<std::size_t>(NullBlockFrames) * OutChannels);
    const double nanosPerBlock = NullBlockFrames * 1e9 / Rate;
    for (std::int64_t k = 0; !StopThread.load(std::memory_order_acquire); ++k) {
      const auto due = StartTime + std::chrono::nanoseconds(
                                       std::llround(static_cast<double>(k) * nanosPerBlock));
      std::this_thread::sleep_until(due);
      Mixer->Mix(block.data(), NullBlockFrames);
      // Our own thread, not a device callback: it may write the capture file itself.
      if (Capture && !CaptureFailed && !Capture->Write(block.data(), NullBlockFrames))
        CaptureFailed = true;
    }
  }

  static int PortAudioCallback(const void*, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags flags,
                               void* user) {
    auto* impl = static_cast<TImpl*>(user);
    // The moment of the pull, before mixing: the mixing time is ours, not the device's.
    const TClockTime now = TClock::now();
    if (flags & paOutputUnderflow) {
      impl->Underruns.fetch_add(1, std::memory_order_relaxed);
      impl->Clock->DeviceStalled(now);
    }
    impl->Clock->BlockPulled(now, impl->Mixer->MixedFrames());
    impl->Mixer->Mix(static_cast<float*>(output), static_cast<int>(frames));
    return paContinue;
  }

  // Opens the system's default output (empty `deviceChoice`) or the device it names.
  TAudioError OpenPortAudio(const std::string& deviceChoice) {
    Session = std::make_unique<TPortAudioSession>();
    if (!Session->Started()) {
      Session.reset();
      return TAudioError::Driver;
    }
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (!deviceChoice.empty()) {
      const TOutputDeviceMatch match = MatchOutputDevice(ListOutputDevices(), deviceChoice);
      if (match.Result != TOutputDeviceMatch::TResult::Found) {
        Session.reset();
        return TAudioError::Device;
      }
      device = match.Index;
    }
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (!info || info->maxOutputChannels < 1) {
      Session.reset();
      return TAudioError::Driver;
    }
    const PaHostApiInfo* hostApi = Pa_GetHostApiInfo(info->hostApi);
    if (hostApi && hostApi->type == paJACK) {
      const std::string destination = info->name;  // the JACK client it plays to
      Session.reset();
      return OpenJack(destination);
    }
    PaStreamParameters params{};
    params.device = device;
    params.channelCount = std::min(DefaultChannels, info->maxOutputChannels);
    params.sampleFormat = paFloat32;
    // Every voice is scheduled ahead, so a deeper buffer costs nothing but a little latency,
    // and it keeps a busy machine from starving the device (each underrun would shift every
    // later hit).
    params.suggestedLatency = std::max(info->defaultLowOutputLatency, DeviceBufferSeconds);
    OutChannels = params.channelCount;
    Mixer = std::make_unique<TVoiceMixer>(OutChannels);
    Clock = std::make_unique<TDeviceClock>(Rate);
    Underruns.store(0);

    PaError error = Pa_OpenStream(&Stream, nullptr, &params, Rate, DeviceBlockFrames, paNoFlag,
                                  &TImpl::PortAudioCallback, this);
    // Some outputs run at one rate only (a JACK server at 48 kHz): play at theirs rather than
    // not at all. Samples are decoded for whatever rate the output has.
    const int deviceRate = static_cast<int>(std::lround(info->defaultSampleRate));
    if (error == paInvalidSampleRate && deviceRate != Rate &&
        TSampleDecoder::ValidRate(deviceRate)) {
      Rate = deviceRate;
      Clock = std::make_unique<TDeviceClock>(Rate);
      error = Pa_OpenStream(&Stream, nullptr, &params, Rate, DeviceBlockFrames, paNoFlag,
                            &TImpl::PortAudioCallback, this);
    }
    if (error != paNoError) {
      Stream = nullptr;
      Mixer.reset();
      Clock.reset();
      Session.reset();
      return error == paInvalidSampleRate ? TAudioError::Format : TAudioError::Driver;
    }
    // ALSA runs the callback at real-time priority when we ask (and may): it is never locked
    // out by a busy machine.
#ifdef RUXBEAT_HAVE_PA_ALSA
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    if (api && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(Stream, 1);
#endif
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(Stream);
    const double outputLatency = streamInfo ? streamInfo->outputLatency : 0.0;
    Latency = Clock->Lead() + static_cast<TFrame>(std::ceil(outputLatency * Rate));
    Clock->Start(TClock::now());
    error = Pa_StartStream(Stream);
    if (error != paNoError) {
      Pa_CloseStream(Stream);
      Stream = nullptr;
      Mixer.reset();
      Clock.reset();
      Session.reset();
      return TAudioError::Start;
    }
    RaiseSoundServerThreads();
    // A sound server prefills and starts up for a while; voices scheduled before the device
    // pulls steadily would be placed on a guess. Opening waits the tenth of a second or so.
    const auto giveUp = TClock::now() + LongestSettling;
    while (!Clock->Anchored() && TClock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Kind = TDeviceKind::PortAudio;
    return TAudioError::Ok;
  }

  static void JackPull(void* user, float* output, int frames, std::uint32_t jackFrame,
                       TClockTime now) {
    auto* impl = static_cast<TImpl*>(user);
    const TFrame first = impl->Mixer->MixedFrames();
    impl->JackFrameOffset.store(jackFrame - static_cast<std::uint32_t>(first),
                                std::memory_order_release);
    impl->Clock->BlockPulled(now, first);
    impl->Mixer->Mix(output, frames);
  }

  // JACK's output, to the client `destination`: the server's own rate, whatever was asked (it
  // runs at one only).
  TAudioError OpenJack(const std::string& destination) {
    std::string whyNot;
    Jack = TJackOutput::Open(DefaultChannels, &TImpl::JackPull, this, whyNot);
    if (!Jack) {
      OutputErrorText = whyNot;
      return TAudioError::Driver;
    }
    // A client that is not there would leave our ports unconnected: playing into nothing.
    const std::vector<std::string> clients = Jack->Destinations();
    if (std::find(clients.begin(), clients.end(), destination) == clients.end()) {
      std::string names;
      for (const std::string& client : clients) names += (names.empty() ? "" : ", ") + client;
      OutputErrorText = "no JACK client named \"" + destination + "\" takes audio; " +
                        (names.empty() ? "none does" : "these do: " + names);
      Jack.reset();
      return TAudioError::Device;
    }
    Rate = Jack->Rate();
    OutChannels = DefaultChannels;
    Mixer = std::make_unique<TVoiceMixer>(OutChannels);
    Clock = std::make_unique<TDeviceClock>(Rate);
    Clock->Start(TClock::now());
    if (!Jack->Start(destination, whyNot)) {
      OutputErrorText = whyNot;
      Jack.reset();
      Mixer.reset();
      Clock.reset();
      return TAudioError::Start;
    }
    const auto giveUp = TClock::now() + LongestSettling;
    while (!Clock->Anchored() && TClock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Kind = TDeviceKind::Jack;
    return TAudioError::Ok;
  }

  TAudioError OpenNull(const std::string& capturePath) {
    if (!capturePath.empty()) {
      Capture = std::make_unique<TWavWriter>();
      if (!Capture->Open(capturePath, Rate, OutChannels, TSampleFormat::Float32)) {
        OutputErrorText = Capture->ErrorText();
        Capture.reset();
        return TAudioError::Create;
      }
    }
    Mixer = std::make_unique<TVoiceMixer>(OutChannels);
    Latency = NullLatencyFrames;
    CaptureFailed = false;
    StopThread.store(false);
    StartTime = TClock::now();
    Kind = capturePath.empty() ? TDeviceKind::Null : TDeviceKind::Capture;
    Thread = std::thread([this] { NullDeviceLoop(); });
    return TAudioError::Ok;
  }

  void Close() {
    if (Kind == TDeviceKind::PortAudio) {
      Pa_StopStream(Stream);
      Pa_CloseStream(Stream);
      Stream = nullptr;
      Clock.reset();
      Session.reset();
    } else if (Kind == TDeviceKind::Jack) {
      Jack.reset();
      Clock.reset();
    } else if (Kind != TDeviceKind::None) {
      StopThread.store(true, std::memory_order_release);
      if (Thread.joinable()) Thread.join();
      if (Capture && !Capture->Close()) OutputErrorText = Capture->ErrorText();
      Capture.reset();
    }
    // Nothing mixes any more: every voice is over.
    ReleaseReserved(0, false);
    for (int slot : PlayingSlots) ReleaseSlot(slot);
    PlayingSlots.clear();
    Mixer.reset();
    Kind = TDeviceKind::None;
    Latency = 0;
  }

  // Brings samples loaded for another format to the output's.
  // Samples sharing one decoded file keep sharing its conversion.
  void ConvertSamples() {
    std::unordered_map<const TSampleData*, std::shared_ptr<const TSampleData>> done;
    for (auto& [handle, entry] : Samples) {
      if (entry.Data->Rate == Rate && entry.Data->Channels == OutChannels) continue;
      auto found = done.find(entry.Data.get());
      if (found == done.end()) {
        found =
            done.emplace(entry.Data.get(), TSampleDecoder::Convert(*entry.Data, Rate, OutChannels))
                .first;
      }
      if (found->second) entry.Data = found->second;
    }
  }

  // A new sample of `data` (already in the output's format), under the next free handle.
  TSampleHandle AddSample(std::shared_ptr<const TSampleData> data, int maxVoices) {
    TSampleHandle handle = NextSample;
    while (handle == 0 || Samples.count(handle) != 0) ++handle;
    NextSample = handle + 1;
    TSampleEntry entry;
    entry.Data = std::move(data);
    entry.MaxVoices = maxVoices;
    Samples.emplace(handle, std::move(entry));
    SetAudioError(TAudioError::Ok);
    return handle;
  }

  // Drops the entries of files no sample holds any more, now and then (the sweep costs the
  // whole map, so it waits until the map has doubled).
  void ForgetExpiredDecodes() {
    if (Decoded.size() < SweepAt) return;
    std::erase_if(Decoded, [](const auto& item) { return item.second.expired(); });
    SweepAt = 2 * Decoded.size() + 16;
  }
  std::size_t SweepAt = 16;
};

TAudioEngine& TAudioEngine::Instance() {
  // Never destroyed: objects that free their samples during static destruction still find it.
  // The output is closed at exit, so a capture file is always completed.
  static TAudioEngine* const instance = [] {
    auto* engine = new TAudioEngine();
    std::atexit([] { TAudioEngine::Instance().Free(); });
    return engine;
  }();
  return *instance;
}

std::string TAudioEngine::DeviceChoiceFromEnvironment() {
  const char* value = std::getenv("RUXBEAT_AUDIO_DEVICE");
  return value ? std::string(value) : std::string();
}

TAudioEngine::TAudioEngine() : Impl(std::make_unique<TImpl>()) {}

TAudioEngine::~TAudioEngine() {
  Free();
}

bool TAudioEngine::Init(const std::string& deviceChoice, int sampleRate) {
  std::lock_guard lock(Impl->Mutex);
  if (Impl->IsOpen()) return Fail(TAudioError::AlreadyInit);
  if (!TSampleDecoder::ValidRate(sampleRate)) return Fail(TAudioError::Format);

  static const std::string capturePrefix = "capture:";
  static const std::string jackPrefix = "jack:";
  Impl->OutputErrorText.clear();
  Impl->Rate = sampleRate;
  Impl->OutChannels = DefaultChannels;
  TAudioError result;
  if (deviceChoice.empty()) {
    result = Impl->OpenPortAudio({});
  } else if (deviceChoice == "jack") {
    result = Impl->OpenJack("system");
  } else if (deviceChoice.rfind(jackPrefix, 0) == 0 && deviceChoice.size() > jackPrefix.size()) {
    result = Impl->OpenJack(deviceChoice.substr(jackPrefix.size()));
  } else if (deviceChoice == "null") {
    result = Impl->OpenNull({});
  } else if (deviceChoice.rfind(capturePrefix, 0) == 0 &&
             deviceChoice.size() > capturePrefix.size()) {
    result = Impl->OpenNull(deviceChoice.substr(capturePrefix.size()));
  } else {
    result = Impl->OpenPortAudio(deviceChoice);
  }
  if (result != TAudioError::Ok) {
    Impl->Kind = TDeviceKind::None;
    Impl->Rate = DefaultRate;
    Impl->OutChannels = DefaultChannels;
    return Fail(result);
  }
  Impl->ConvertSamples();
  return Succeed();
}

void TAudioEngine::Free() {
  std::lock_guard lock(Impl->Mutex);
  if (Impl->IsOpen()) Impl->Close();
  SetAudioError(TAudioError::Ok);
}

std::string TAudioEngine::OutputErrorText() const {
  std::lock_guard lock(Impl->Mutex);
  return Impl->OutputErrorText;
}

bool TAudioEngine::IsOpen() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->IsOpen();
}

int TAudioEngine::SampleRate() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->IsOpen() ? Impl->Rate : DefaultRate;
}

int TAudioEngine::Channels() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->IsOpen() ? Impl->OutChannels : DefaultChannels;
}

TFrame TAudioEngine::LatencyFrames() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->OutputLatency();
}

TSampleHandle TAudioEngine::SampleLoad(const std::string& path, int maxVoices,
                                       std::string* whyNot) {
  if (maxVoices < 1 || maxVoices > MaxVoicesPerSample) {
    if (whyNot) *whyNot = "illegal voice count";
    SetAudioError(TAudioError::Illegal);
    return 0;
  }
  int rate;
  int channels;
  {
    std::lock_guard lock(Impl->Mutex);
    rate = Impl->IsOpen() ? Impl->Rate : DefaultRate;
    channels = Impl->IsOpen() ? Impl->OutChannels : DefaultChannels;
  }
  // Songs name one file in many slots (a thousand instruments may share one kick): a file
  // unchanged since it was decoded for this format is shared, each load with its own handle
  // and voice limit.
  std::shared_ptr<const TSampleData> data;
  if (const auto stamp = TNativeFile::StampOf(path)) {
    const TImpl::TDecodedKey key{path, stamp->Size, stamp->ModifiedNs, rate, channels};
    std::lock_guard lock(Impl->Mutex);
    const auto found = Impl->Decoded.find(key);
    if (found != Impl->Decoded.end()) data = found->second.lock();
  }
  if (!data) {
    // Decoding takes a while: done without the lock, so playing voices are not held up.
    TSampleDecoder decoder(rate, channels);
    data = decoder.Decode(path);
    if (!data) {
      if (whyNot) *whyNot = decoder.Reason();
      SetAudioError(decoder.Error());
      return 0;
    }
    const TImpl::TDecodedKey key{path, decoder.OpenedSize(), decoder.OpenedTime(), rate, channels};
    std::lock_guard lock(Impl->Mutex);
    Impl->ForgetExpiredDecodes();
    Impl->Decoded[key] = data;
  }

  std::lock_guard lock(Impl->Mutex);
  const int nowRate = Impl->IsOpen() ? Impl->Rate : DefaultRate;
  const int nowChannels = Impl->IsOpen() ? Impl->OutChannels : DefaultChannels;
  if (nowRate != data->Rate || nowChannels != data->Channels) {
    // The output changed while we decoded.
    if (auto converted = TSampleDecoder::Convert(*data, nowRate, nowChannels))
      data = std::move(converted);
  }
  return Impl->AddSample(std::move(data), maxVoices);
}

TSampleHandle TAudioEngine::SampleLoadData(std::shared_ptr<const TSampleData> data, int maxVoices) {
  if (!data || maxVoices < 1 || maxVoices > MaxVoicesPerSample) {
    SetAudioError(TAudioError::Illegal);
    return 0;
  }
  std::lock_guard lock(Impl->Mutex);
  const int rate = Impl->IsOpen() ? Impl->Rate : DefaultRate;
  const int channels = Impl->IsOpen() ? Impl->OutChannels : DefaultChannels;
  if (rate != data->Rate || channels != data->Channels) {
    auto converted = TSampleDecoder::Convert(*data, rate, channels);
    if (!converted) {
      SetAudioError(TAudioError::Format);
      return 0;
    }
    data = std::move(converted);
  }
  return Impl->AddSample(std::move(data), maxVoices);
}

bool TAudioEngine::SampleFree(TSampleHandle sample) {
  std::lock_guard lock(Impl->Mutex);
  Impl->Reclaim();
  auto entry = Impl->Samples.find(sample);
  if (entry == Impl->Samples.end()) return Fail(TAudioError::Handle);
  Impl->ReleaseReserved(sample, false);
  // Its sounding voices stop; their slots keep the data alive until the mixer lets go.
  for (int slot : Impl->PlayingSlots)
    if (Impl->Slots[static_cast<std::size_t>(slot)].Sample == sample) Impl->Mixer->Stop(slot);
  Impl->Samples.erase(entry);
  return Succeed();
}

std::shared_ptr<const TSampleData> TAudioEngine::SampleData(TSampleHandle sample) const {
  std::lock_guard lock(Impl->Mutex);
  auto entry = Impl->Samples.find(sample);
  if (entry == Impl->Samples.end()) {
    SetAudioError(TAudioError::Handle);
    return nullptr;
  }
  SetAudioError(TAudioError::Ok);
  return entry->second.Data;
}

int TAudioEngine::SampleVoices(TSampleHandle sample) const {
  std::lock_guard lock(Impl->Mutex);
  Impl->Reclaim();
  auto entry = Impl->Samples.find(sample);
  if (entry == Impl->Samples.end()) {
    SetAudioError(TAudioError::Handle);
    return 0;
  }
  SetAudioError(TAudioError::Ok);
  return entry->second.Voices;
}

TChannelHandle TAudioEngine::SampleGetChannel(TSampleHandle sample) {
  std::lock_guard lock(Impl->Mutex);
  auto entry = Impl->Samples.find(sample);
  if (entry == Impl->Samples.end()) {
    SetAudioError(TAudioError::Handle);
    return 0;
  }
  if (!Impl->IsOpen()) {
    SetAudioError(TAudioError::Init);
    return 0;
  }
  Impl->Reclaim();
  TSampleEntry& e = entry->second;
  // Voices reserved and never played give way before a request is refused.
  if (e.Voices >= e.MaxVoices) Impl->ReleaseReserved(sample, true);
  if (Impl->FreeSlots.empty()) Impl->ReleaseReserved(0, true);
  if (e.Voices >= e.MaxVoices || Impl->FreeSlots.empty()) {
    SetAudioError(TAudioError::NoChannel);
    return 0;
  }
  const int slot = Impl->FreeSlots.back();
  Impl->FreeSlots.pop_back();
  TSlot& s = Impl->Slots[static_cast<std::size_t>(slot)];
  s.State = TSlotState::Reserved;
  s.Sample = sample;
  s.Data = e.Data;
  s.Volume = 1.0f;
  s.Owner = std::this_thread::get_id();
  s.ReservedAt = TClock::now();
  ++e.Voices;
  Impl->ReservedSlots.push_back(slot);
  SetAudioError(TAudioError::Ok);
  return TImpl::MakeHandle(slot, s.Generation);
}

bool TAudioEngine::ChannelSetVolume(TChannelHandle channel, float volume) {
  std::lock_guard lock(Impl->Mutex);
  Impl->Reclaim();
  const int slot = Impl->SlotOf(channel);
  if (slot < 0) return Fail(TAudioError::Handle);
  if (!ValidVolume(volume)) return Fail(TAudioError::Illegal);
  TSlot& s = Impl->Slots[static_cast<std::size_t>(slot)];
  if (s.State == TSlotState::Playing && !Impl->Mixer->SetGain(slot, volume))
    return Fail(TAudioError::Unknown);
  s.Volume = volume;
  return Succeed();
}

bool TAudioEngine::ChannelPlay(TChannelHandle channel, std::optional<TClockTime> when) {
  std::lock_guard lock(Impl->Mutex);
  return Impl->Play(channel,
                    when ? std::optional<TFrame>(Impl->FrameForTime(*when)) : std::nullopt);
}

bool TAudioEngine::ChannelPlayAtFrame(TChannelHandle channel, TFrame frame) {
  std::lock_guard lock(Impl->Mutex);
  return Impl->Play(channel, frame);
}

TFrame TAudioEngine::CurrentFrame() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->Mixer ? Impl->Mixer->MixedFrames() : 0;
}

TFrame TAudioEngine::FrameForTime(TClockTime time) const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->FrameForTime(time);
}

TClockTime TAudioEngine::OutputTime(std::optional<TClockTime> when) const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  const TClockTime now = TClock::now();
  if (!Impl->IsOpen()) return when.value_or(now);
  auto seconds = [this](TFrame frames) {
    return std::chrono::duration_cast<TClock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / Impl->Rate));
  };
  if (when) return *when + seconds(Impl->OutputLatency());
  // At once: the block mixed next, which a real device plays after its buffer (the latency
  // without the lead that scheduled voices get); the null devices mix it now.
  if (Impl->HasDeviceClock()) return now + seconds(Impl->OutputLatency() - Impl->Clock->Lead());
  return now;
}

std::optional<std::uint32_t> TAudioEngine::JackFrameHeardAt(TClockTime heardAt) const {
  std::lock_guard lock(Impl->Mutex);
  if (Impl->Kind != TDeviceKind::Jack) return std::nullopt;
  // The voice heard then was due a latency earlier; it went out on our port at its mixed
  // frame and reaches the speakers the port's playback latency later.
  const TFrame speakers = Impl->Jack->PlaybackLatency();
  const auto dueAt =
      heardAt - std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(
                    static_cast<double>(Impl->Clock->Lead() + speakers) / Impl->Rate));
  const TFrame mixed = std::llround(Impl->Clock->FrameAt(dueAt));
  return static_cast<std::uint32_t>(mixed) + Impl->JackFrameOffset.load(std::memory_order_acquire) +
         static_cast<std::uint32_t>(speakers);
}

std::optional<TFrame> TAudioEngine::FrameAtJackFrame(std::uint32_t jackFrame) const {
  std::lock_guard lock(Impl->Mutex);
  if (Impl->Kind != TDeviceKind::Jack) return std::nullopt;
  return Impl->MixerFrameOf(jackFrame);
}

std::optional<TClockTime> TAudioEngine::DueTimeHeardAtJackFrame(std::uint32_t jackFrame) const {
  std::lock_guard lock(Impl->Mutex);
  if (Impl->Kind != TDeviceKind::Jack) return std::nullopt;
  // Heard then, it left our port the playback latency earlier, at an output frame the line
  // put a due time on.
  const auto speakers = static_cast<std::uint32_t>(Impl->Jack->PlaybackLatency());
  return Impl->Clock->TimeAt(static_cast<double>(Impl->MixerFrameOf(jackFrame - speakers)));
}

bool TAudioEngine::OutputLost() const {
  std::lock_guard lock(Impl->Mutex);
  return Impl->Kind == TDeviceKind::Jack && Impl->Jack->ServerLost();
}

TAudioEngine::TClockReport TAudioEngine::OutputClockReport() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  TClockReport report;
  if (!Impl->HasDeviceClock()) return report;
  report.DriftPpm = Impl->Clock->MeasuredDrift() / Impl->Rate * 1e6;
  report.CorrectionPpm = Impl->Clock->RateCorrection() * 1e6;
  report.Jumps = Impl->Clock->Jumps();
  report.Underruns = Impl->Kind == TDeviceKind::Jack
                         ? Impl->Jack->Xruns()
                         : Impl->Underruns.load(std::memory_order_relaxed);
  return report;
}

int TAudioEngine::ActiveVoices() const {
  std::lock_guard lock(Impl->Mutex);
  SetAudioError(TAudioError::Ok);
  return Impl->Mixer ? Impl->Mixer->ActiveVoices() : 0;
}
