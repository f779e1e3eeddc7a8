/*
 * Opens a JACK client that never starts a server, registers one output port per channel and plays
 * whatever the caller's TPull callback produces. On each cycle, JACK's real-time thread calls
 * Process, which pulls interleaved frames into a buffer sized in advance and spreads them over the
 * ports. Start activates the client, then connects the ports to one destination client's inputs.
 * The latency, xrun count and lost-server flag are atomics, because JACK's threads write them
 * while the caller reads them. Open registers the ports before returning, and the destructor
 * deactivates the client before closing it.
 */
#include "engine/JackOutput.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

namespace {

// Installed as both the error and the info handler, so the JACK library prints nothing; failures
// reach the caller only as whyNot texts.
void Silence(const char*) {}

// A client's name as a regular expression that matches only itself (JACK finds ports by one).
std::string Escaped(const std::string& name) {
  std::string escaped;
  for (const char c : name) {
    // Each regex metacharacter gets a backslash; for example "a.b" becomes "a\.b", so the dot no
    // longer matches any character.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Cycles longer than this are refused rather than allocated for on the real-time thread.
constexpr jack_nframes_t LongestCycle = 8192;

class TJackClientOutput final : public TJackOutput {
 public:
  // Mixed holds the longest allowed cycle for every channel, so 2 channels take 16384 floats.
  TJackClientOutput(jack_client_t* client, int channels, TPull pull, void* user)
      : Client(client),
        Channels(channels),
        Pull(pull),
        User(user),
        Mixed(static_cast<std::size_t>(LongestCycle) * channels) {}

  ~TJackClientOutput() override {
    // Deactivating waits for a running cycle; after it nothing calls us.
    jack_deactivate(Client);
    jack_client_close(Client);
  }

  // Ports are named out_1 to out_N. On failure, the ports registered so far stay in Ports, and the
  // object is discarded by Open, which closes the client. The callbacks are set here because JACK
  // takes a process callback only before activation.
  bool Register(std::string& whyNot) {
    for (int c = 0; c < Channels; ++c) {
      const std::string name = "out_" + std::to_string(c + 1);
      jack_port_t* port =
          jack_port_register(Client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      if (!port) {
        whyNot = "JACK refused our audio output ports";
        return false;
      }
      Ports.push_back(port);
    }
    jack_on_info_shutdown(Client, &Shutdown, this);
    if (jack_set_process_callback(Client, &Process, this) != 0 ||
        jack_set_xrun_callback(Client, &Xrun, this) != 0 ||
        jack_set_latency_callback(Client, &LatencyChanged, this) != 0) {
      whyNot = "JACK refused our audio output";
      return false;
    }
    return true;
  }

  int Rate() const override { return static_cast<int>(jack_get_sample_rate(Client)); }

  // Port names have the form "client:port", so the text before the first colon is the owner. For
  // example, "system:playback_1" and "system:playback_2" give one "system" entry, and clients keep
  // the order in which they are first found.
  std::vector<std::string> Destinations() const override {
    std::vector<std::string> clients;
    if (const char** inputs =
            jack_get_ports(Client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput)) {
      for (const char** name = inputs; *name; ++name) {
        const std::string_view full(*name);
        const std::string client(full.substr(0, full.find(':')));
        if (std::find(clients.begin(), clients.end(), client) == clients.end())
          clients.push_back(client);
      }
      jack_free(inputs);
    }
    return clients;
  }

  bool Start(const std::string& destination, std::string& whyNot) override {
    if (jack_activate(Client) != 0) {
      whyNot = "JACK did not start our audio output";
      return false;
    }
    // One of its inputs per channel (a mono destination gets every channel).
    const std::string ports = "^" + Escaped(destination) + ":";
    if (const char** inputs =
            jack_get_ports(Client, ports.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput)) {
      // Channel c goes to input min(c, count - 1): 4 channels on 2 inputs give 0→0, 1→1, 2→1, 3→1.
      int count = 0;
      while (inputs[count]) ++count;
      for (int c = 0; c < Channels; ++c)
        jack_connect(Client, jack_port_name(Ports[static_cast<std::size_t>(c)]),
                     inputs[std::min(c, count - 1)]);
      jack_free(inputs);
    }
    // Read after connecting, so the range reflects the ports just linked.
    ReadLatency();
    return true;
  }

  TFrame PlaybackLatency() const override { return Latency.load(std::memory_order_relaxed); }
  int Xruns() const override { return XrunCount.load(std::memory_order_relaxed); }
  // The acquire load pairs with the release store in Shutdown.
  bool ServerLost() const override { return Lost.load(std::memory_order_acquire); }

 private:
  // This runs on JACK's real-time thread. `first` is the frame time at which the cycle starts and
  // `now` is the clock at the same moment, so Pull can relate the two. A cycle longer than
  // LongestCycle writes silence without calling Pull, because Mixed cannot hold it.
  static int Process(jack_nframes_t frames, void* self) {
    auto* output = static_cast<TJackClientOutput*>(self);
    const TClockTime now = TClock::now();
    const std::uint32_t first = jack_last_frame_time(output->Client);
    const int channels = output->Channels;
    if (frames > LongestCycle) {
      for (jack_port_t* port : output->Ports)
        std::fill_n(static_cast<float*>(jack_port_get_buffer(port, frames)), frames, 0.0F);
      return 0;
    }
    float* mixed = output->Mixed.data();
    output->Pull(output->User, mixed, static_cast<int>(frames), first, now);
    // Sample c of frame i sits at i * channels + c; with 2 channels, L0 R0 L1 R1 becomes L0 L1 and
    // R0 R1.
    for (int c = 0; c < channels; ++c) {
      auto* out = static_cast<float*>(
          jack_port_get_buffer(output->Ports[static_cast<std::size_t>(c)], frames));
      for (jack_nframes_t i = 0; i < frames; ++i)
        out[i] = mixed[static_cast<std::size_t>(i) * channels + c];
    }
    return 0;
  }

  // Counted only; callers read the total through Xruns().
  static int Xrun(void* self) {
    static_cast<TJackClientOutput*>(self)->XrunCount.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }

  // On a thread of JACK's, with the client already dead: only noted here, the caller who polls
  // ServerLost acts on it.
  static void Shutdown(jack_status_t, const char*, void* self) {
    static_cast<TJackClientOutput*>(self)->Lost.store(true, std::memory_order_release);
  }

  static void LatencyChanged(jack_latency_callback_mode_t mode, void* self) {
    // Only the playback direction matters for output ports; capture notices are ignored.
    if (mode == JackPlaybackLatency) static_cast<TJackClientOutput*>(self)->ReadLatency();
  }

  // The first port's maximum stands for every channel, so Ports must not be empty (channels ≥ 1).
  // The store is atomic because this also runs from JACK's latency callback.
  void ReadLatency() {
    jack_latency_range_t range{};
    jack_port_get_latency_range(Ports.front(), JackPlaybackLatency, &range);
    Latency.store(static_cast<TFrame>(range.max), std::memory_order_relaxed);
  }

  // Owned here and closed by the destructor.
  jack_client_t* Client;
  const int Channels;
  const TPull Pull;
  void* const User;
  std::vector<jack_port_t*> Ports;
  std::vector<float> Mixed;  // made before the first cycle: the cycle never allocates
  std::atomic<TFrame> Latency{0};
  std::atomic<int> XrunCount{0};
  std::atomic<bool> Lost{false};
};

}  // namespace

// The process and xrun callbacks receive this object, so it must outlive the active client. If
// Register fails, the unique_ptr's destructor deactivates and closes the client before nullptr is
// returned.
std::unique_ptr<TJackOutput> TJackOutput::Open(int channels, TPull pull, void* user,
                                               std::string& whyNot) {
  jack_set_error_function(Silence);
  jack_set_info_function(Silence);
  jack_status_t status{};
  jack_client_t* client = jack_client_open("ruxbeat", JackNoStartServer, &status);
  if (!client) {
    whyNot = "no JACK server is running";
    return nullptr;
  }
  auto output = std::make_unique<TJackClientOutput>(client, channels, pull, user);
  if (!output->Register(whyNot)) return nullptr;
  return output;
}
