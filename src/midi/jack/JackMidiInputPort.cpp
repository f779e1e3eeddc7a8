#include "midi/jack/JackMidiInputPort.h"

#include <jack/midiport.h>
#include <jack/thread.h>

#include <cerrno>

#include "midi/jack/JackClient.h"

namespace {

std::int64_t Nanoseconds(TClockTime time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

TJackMidiInputPort::TJackMidiInputPort(jack_client_t* client, std::string source, THandler handler)
    : Client(client), SourceName(std::move(source)), Handler(std::move(handler)) {
  Delivery = std::thread([this] { Deliver(); });
}

std::unique_ptr<TJackMidiInputPort> TJackMidiInputPort::Open(const std::string& source,
                                                             THandler handler,
                                                             std::string& whyNot) {
  jack_client_t* client = OpenQuietJackClient("ruxbeat-in");
  if (!client) {
    whyNot = "no JACK server is running";
    return nullptr;
  }
  std::unique_ptr<TJackMidiInputPort> port(
      new TJackMidiInputPort(client, source, std::move(handler)));
  port->Port = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!port->Port || jack_set_process_callback(client, &Process, port.get()) != 0) {
    whyNot = "JACK refused our MIDI input port";
    return nullptr;
  }
  if (jack_activate(client) != 0) {
    whyNot = "JACK did not start our MIDI input";
    return nullptr;
  }
  const int connected = jack_connect(client, source.c_str(), jack_port_name(port->Port));
  if (connected != 0 && connected != EEXIST) {
    whyNot = "cannot connect MIDI input port \"" + source + "\"";
    return nullptr;
  }
  // A pad's note sounds one cycle after its frame, so it must be handed on within that cycle even
  // on a busy machine: where the server runs in real time, the delivering thread does too, just
  // below the server's own threads.
  const int serverPriority = jack_client_real_time_priority(client);
  if (serverPriority > 1)
    jack_acquire_real_time_scheduling(port->Delivery.native_handle(), serverPriority - 1);
  return port;
}

TJackMidiInputPort::~TJackMidiInputPort() {
  jack_deactivate(Client);
  jack_client_close(Client);
  Stopping.store(true, std::memory_order_release);
  Arrivals.fetch_add(1, std::memory_order_release);
  Arrivals.notify_one();
  Delivery.join();
}

void TJackMidiInputPort::Deliver() {
  std::uint32_t seen = 0;
  for (;;) {
    Arrivals.wait(seen, std::memory_order_acquire);
    seen = Arrivals.load(std::memory_order_acquire);
    if (Stopping.load(std::memory_order_acquire)) return;
    TNote note;
    while (Queue.Pop(note)) {
      TMidiNoteIn in;
      in.Note = note.Note;
      in.Velocity = note.Velocity;
      in.Channel = note.Channel + 1;
      in.Arrived = TClockTime(std::chrono::nanoseconds(note.ArrivedNs));
      in.Frame = note.Frame;
      in.CycleFrames = note.CycleFrames;
      Handler(in);
    }
  }
}

int TJackMidiInputPort::Process(jack_nframes_t frames, void* self) {
  auto* port = static_cast<TJackMidiInputPort*>(self);
  void* buffer = jack_port_get_buffer(port->Port, frames);
  const std::uint32_t count = jack_midi_get_event_count(buffer);
  if (count == 0) return 0;
  const std::int64_t now = Nanoseconds(TClock::now());
  const jack_nframes_t cycleStart = jack_last_frame_time(port->Client);
  bool any = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event{};
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 3) continue;
    // A note-on of velocity 0 is a note-off.
    if ((event.buffer[0] & 0xF0) != 0x90 || event.buffer[2] == 0) continue;
    TNote note;
    note.ArrivedNs = now;
    // Its own frame, not the cycle's: notes a cycle carries keep their distances.
    note.Frame = cycleStart + event.time;
    note.CycleFrames = frames;
    note.Note = event.buffer[1] & 0x7F;
    note.Velocity = event.buffer[2] & 0x7F;
    note.Channel = event.buffer[0] & 0x0F;
    if (port->Queue.Push(note)) {
      any = true;
    } else {
      port->LostCount.fetch_add(1, std::memory_order_relaxed);
    }
  }
  if (any) {
    // Waking the delivering thread is one futex call at most, and it never blocks.
    port->Arrivals.fetch_add(1, std::memory_order_release);
    port->Arrivals.notify_one();
  }
  return 0;
}
