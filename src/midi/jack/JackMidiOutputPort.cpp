#include "midi/jack/JackMidiOutputPort.h"

#include <jack/midiport.h>

#include <cerrno>
#include <cmath>
#include <thread>

#include "engine/AudioEngine.h"
#include "midi/jack/JackClient.h"

namespace {

// A drum module needs no held notes: each note-on is ended this long after (or when the note
// strikes again, if sooner).
constexpr double NoteSeconds = 0.050;
// How long opening waits for the clock to settle on JACK's cycles (a tenth of a second, usually).
constexpr auto LongestSettling = std::chrono::seconds(1);
// How often the watching thread looks whether the destination is still there: a note or two
// may be lost to a port that has just come back, never more.
constexpr auto WatchPeriod = std::chrono::milliseconds(50);

std::int64_t Nanoseconds(TClockTime time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

TDeviceClock::TTuning ClockTuning() {
  TDeviceClock::TTuning tuning;
  tuning.Lead = 0;  // a message due at t is written at the frame JACK processes at t
  return tuning;
}

}  // namespace

TJackMidiOutputPort::TJackMidiOutputPort(jack_client_t* client, int channel,
                                         std::string destination)
    : Client(client),
      DestinationName(std::move(destination)),
      Rate(static_cast<int>(jack_get_sample_rate(client))),
      Clock(std::make_unique<TDeviceClock>(Rate, ClockTuning())),
      Scheduler(channel, static_cast<TFrame>(std::llround(NoteSeconds * Rate))) {}

std::unique_ptr<TJackMidiOutputPort> TJackMidiOutputPort::Open(const std::string& destination,
                                                               int channel, std::string& whyNot) {
  jack_client_t* client = OpenQuietJackClient("ruxbeat");
  if (!client) {
    whyNot = "no JACK server is running";
    return nullptr;
  }
  std::unique_ptr<TJackMidiOutputPort> port(new TJackMidiOutputPort(client, channel, destination));
  port->Port = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_on_info_shutdown(client, &Shutdown, port.get());
  if (!port->Port || jack_set_process_callback(client, &Process, port.get()) != 0 ||
      jack_set_latency_callback(client, &LatencyChanged, port.get()) != 0 ||
      jack_set_port_registration_callback(client, &PortRegistered, port.get()) != 0) {
    whyNot = "JACK refused our MIDI output port";
    return nullptr;
  }
  port->Clock->Start(TClock::now());
  if (jack_activate(client) != 0) {
    whyNot = "JACK did not start our MIDI output";
    return nullptr;
  }
  const int connected = jack_connect(client, jack_port_name(port->Port), destination.c_str());
  if (connected != 0 && connected != EEXIST) {
    whyNot = "cannot connect to MIDI output port \"" + destination + "\"";
    return nullptr;
  }
  port->ReadLatency();
  port->Watcher = std::thread([raw = port.get()] { raw->Watch(); });
  const auto giveUp = TClock::now() + LongestSettling;
  while (!port->Clock->Anchored() && TClock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return port;
}

TJackMidiOutputPort::~TJackMidiOutputPort() {
  if (Watcher.joinable()) {
    {
      std::lock_guard lock(WatchMutex);
      StopWatching = true;
    }
    WatchWake.notify_all();
    Watcher.join();
  }
  // Deactivating waits for a running callback; after it nothing touches this object.
  jack_deactivate(Client);
  jack_client_close(Client);
}

void TJackMidiOutputPort::PortRegistered(jack_port_id_t, int, void* self) {
  static_cast<TJackMidiOutputPort*>(self)->PortsChanged.store(true, std::memory_order_release);
}

void TJackMidiOutputPort::Shutdown(jack_status_t, const char*, void* self) {
  static_cast<TJackMidiOutputPort*>(self)->ServerGone.store(true, std::memory_order_release);
}

void TJackMidiOutputPort::Watch() {
  const char* destination = DestinationName.c_str();
  bool connected = true;  // Open connected us
  std::unique_lock lock(WatchMutex);
  while (!WatchWake.wait_for(lock, WatchPeriod, [this] { return StopWatching; })) {
    // A dead server's client takes no more calls.
    if (ServerGone.load(std::memory_order_acquire)) return;
    const bool changed = PortsChanged.exchange(false, std::memory_order_acq_rel);
    if (!jack_port_by_name(Client, destination)) {
      if (connected) DisappearanceCount.fetch_add(1, std::memory_order_relaxed);
      connected = false;
      continue;
    }
    if (connected && !changed) continue;
    if (jack_port_connected_to(Port, destination)) {
      connected = true;
      continue;
    }
    // Gone and back again between two looks.
    if (connected) DisappearanceCount.fetch_add(1, std::memory_order_relaxed);
    // A port that is back may belong to a client not yet active: then again at the next look.
    const int result = jack_connect(Client, jack_port_name(Port), destination);
    connected = result == 0 || result == EEXIST;
  }
}

void TJackMidiOutputPort::ReadLatency() {
  jack_latency_range_t range{};
  jack_port_get_latency_range(Port, JackPlaybackLatency, &range);
  PlaybackLatency.store(static_cast<TFrame>(range.max), std::memory_order_relaxed);
}

void TJackMidiOutputPort::LatencyChanged(jack_latency_callback_mode_t mode, void* self) {
  if (mode == JackPlaybackLatency) static_cast<TJackMidiOutputPort*>(self)->ReadLatency();
}

bool TJackMidiOutputPort::Push(TCommand command) {
  if (ServerGone.load(std::memory_order_acquire)) return false;
  // Our sound on the same server: its own clock says on which frame it plays, so the note
  // strikes on that very frame rather than on this port's reading of the steady clock.
  if (const auto frame = TAudioEngine::Instance().JackFrameHeardAt(
          TClockTime{std::chrono::nanoseconds(command.AtNs)})) {
    command.HasJackFrame = true;
    command.JackFrame = *frame;
  }
  if (!Queue.Push(command)) {
    LostCount.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  Pushed.fetch_add(1, std::memory_order_release);
  return true;
}

bool TJackMidiOutputPort::NoteOn(TClockTime at, int note, int velocity) {
  if (note < 0 || note > 127 || velocity < 1 || velocity > 127) return false;
  TCommand command;
  command.AtNs = Nanoseconds(at);
  command.Note = static_cast<std::uint8_t>(note);
  command.Velocity = static_cast<std::uint8_t>(velocity);
  return Push(command);
}

bool TJackMidiOutputPort::AllNotesOff(TClockTime at) {
  TCommand command;
  command.AtNs = Nanoseconds(at);
  command.AllOff = true;
  return Push(command);
}

bool TJackMidiOutputPort::Flush(std::chrono::milliseconds timeout) {
  const std::uint64_t target = Pushed.load(std::memory_order_acquire);
  const auto giveUp = TClock::now() + timeout;
  // Queued messages go out in the cycle that takes them, unless their moment is later.
  while (Processed.load(std::memory_order_acquire) < target ||
         WaitingCount.load(std::memory_order_acquire) > 0) {
    if (TClock::now() >= giveUp || ServerGone.load(std::memory_order_acquire)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int TJackMidiOutputPort::Lost() const {
  return LostCount.load(std::memory_order_relaxed);
}

int TJackMidiOutputPort::Process(jack_nframes_t frames, void* self) {
  auto* port = static_cast<TJackMidiOutputPort*>(self);
  void* buffer = jack_port_get_buffer(port->Port, frames);
  jack_midi_clear_buffer(buffer);

  const std::uint32_t raw = jack_last_frame_time(port->Client);
  if (!port->HaveBase) {
    port->HaveBase = true;
    port->PreviousRaw = raw;
  }
  port->Frames += static_cast<std::uint32_t>(raw - port->PreviousRaw);
  port->PreviousRaw = raw;
  const TFrame start = port->Frames;
  port->Clock->BlockPulled(TClock::now(), start);

  const TFrame latency = port->PlaybackLatency.load(std::memory_order_relaxed);
  TCommand command;
  std::uint64_t taken = 0;
  while (port->Queue.Pop(command)) {
    const TClockTime at{std::chrono::nanoseconds(command.AtNs)};
    const TFrame frame = command.HasJackFrame
                             ? start + static_cast<std::int32_t>(command.JackFrame - raw) - latency
                             : std::llround(port->Clock->FrameAt(at)) - latency;
    if (command.AllOff) {
      port->Scheduler.AddAllNotesOff(frame);
    } else {
      port->Scheduler.AddNote(frame, command.Note, command.Velocity);
    }
    ++taken;
  }
  int lost = 0;
  port->Scheduler.Emit(start, start + frames, [&](const TMidiMessage& message) {
    const auto offset = static_cast<jack_nframes_t>(message.Frame - start);
    if (jack_midi_event_write(buffer, offset, message.Bytes.data(),
                              static_cast<std::size_t>(message.Size)) != 0)
      ++lost;
  });
  port->WaitingCount.store(port->Scheduler.Waiting(), std::memory_order_release);
  if (lost) port->LostCount.fetch_add(lost, std::memory_order_relaxed);
  if (taken) port->Processed.fetch_add(taken, std::memory_order_release);
  return 0;
}
