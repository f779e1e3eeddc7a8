/*
 * Runs a JACK client whose process callback, on the server's real-time thread, stores each
 * incoming MIDI event and one timing entry per cycle into buffers sized before the client starts.
 * Reader methods, called from other threads, copy only the prefix the callback has published.
 * Process is the only writer of Recorded, Cycles_ and the counters. It stores each counter with
 * release after filling the entries below it, so a reader's acquire load sees those entries
 * complete.
 */
#include "JackMidiRecorder.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>

// Any early return leaves Port null, so Ok() reports failure. The callbacks are set before
// jack_activate, and Port is only kept once activation succeeds.
TJackMidiRecorder::TJackMidiRecorder(const std::string& clientName) {
  jack_status_t status{};
  JackClient = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!JackClient) return;
  jack_port_t* port =
      jack_port_register(JackClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!port || jack_set_process_callback(JackClient, &Process, this) != 0 ||
      jack_set_xrun_callback(JackClient, &Xrun, this) != 0)
    return;
  Port = port;
  if (jack_activate(JackClient) != 0) Port = nullptr;
}

TJackMidiRecorder::~TJackMidiRecorder() {
  if (JackClient) {
    jack_deactivate(JackClient);
    jack_client_close(JackClient);
  }
}

std::string TJackMidiRecorder::PortName() const {
  return Port ? jack_port_name(Port) : "";
}

int TJackMidiRecorder::Rate() const {
  return static_cast<int>(jack_get_sample_rate(JackClient));
}

std::vector<TJackMidiRecorder::TEvent> TJackMidiRecorder::Events() const {
  // The acquire load pairs with the release store in Process, so every entry below `count` is
  // fully written even while recording goes on.
  const std::size_t count = Count.load(std::memory_order_acquire);
  return {Recorded.begin(), Recorded.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<TJackMidiRecorder::TCycle> TJackMidiRecorder::CycleLog() const {
  // CycleCount keeps growing past CycleCapacity (Cycles() reports every cycle), so the copy is
  // capped at the entries that exist.
  const std::size_t count =
      std::min<std::size_t>(CycleCount.load(std::memory_order_acquire), CycleCapacity);
  return {Cycles_.begin(), Cycles_.begin() + static_cast<std::ptrdiff_t>(count)};
}

int TJackMidiRecorder::Xrun(void* self) {
  static_cast<TJackMidiRecorder*>(self)->XrunCount.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

int TJackMidiRecorder::Process(jack_nframes_t frames, void* self) {
  auto* recorder = static_cast<TJackMidiRecorder*>(self);
  void* buffer = jack_port_get_buffer(recorder->Port, frames);
  const jack_nframes_t start = jack_last_frame_time(recorder->JackClient);
  const std::uint32_t count = jack_midi_get_event_count(buffer);
  // The working count lives in a local and is published once per cycle. Once Capacity is reached,
  // further events are dropped without notice.
  std::size_t stored = recorder->Count.load(std::memory_order_relaxed);
  for (std::uint32_t i = 0; i < count && stored < Capacity; ++i) {
    jack_midi_event_t event{};
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    TEvent& e = recorder->Recorded[stored++];
    // Absolute frame: for a cycle starting at frame 48000, an event at offset 100 is stored as
    // 48100.
    e.Frame = static_cast<std::int64_t>(start) + event.time;
    // Messages longer than three bytes keep only their first three; Size records how many of Bytes
    // are meaningful.
    e.Size = static_cast<int>(std::min<std::size_t>(event.size, 3));
    std::copy_n(event.buffer, e.Size, e.Bytes.begin());
  }
  recorder->Count.store(stored, std::memory_order_release);
  const std::uint64_t cycle = recorder->CycleCount.load(std::memory_order_relaxed);
  // Only the first CycleCapacity cycles are logged, but the count below still advances for every
  // cycle.
  if (cycle < CycleCapacity) {
    recorder->Cycles_[cycle] = {static_cast<std::int64_t>(start),
                                std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count()};
  }
  recorder->CycleCount.store(cycle + 1, std::memory_order_release);
  return 0;
}
