/*
 * Passes one batch at a time from a test thread to the JACK process callback through the Pending
 * flag. Send fills Messages, Count and Offset, then raises Pending. The next cycle that sees
 * Pending writes the batch, stores its absolute frame in SentAt and lowers Pending. Send refuses
 * while Pending is set, so the callback alone reads the batch while it is pending.
 */
#include "JackMidiSender.h"

#include <jack/midiport.h>

#include <algorithm>

TJackMidiSender::TJackMidiSender(const std::string& clientName) {
  jack_status_t status{};
  JackClient = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!JackClient) return;
  jack_port_t* port =
      jack_port_register(JackClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!port || jack_set_process_callback(JackClient, &Process, this) != 0 ||
      jack_set_xrun_callback(JackClient, &Xrun, this) != 0)
    return;
  Port = port;
  if (jack_activate(JackClient) != 0) Port = nullptr;
}

TJackMidiSender::~TJackMidiSender() {
  if (JackClient) {
    jack_deactivate(JackClient);
    jack_client_close(JackClient);
  }
}

std::string TJackMidiSender::PortName() const {
  return Port ? jack_port_name(Port) : "";
}

bool TJackMidiSender::Send(const std::vector<std::array<std::uint8_t, 3>>& messages,
                           std::uint32_t offset) {
  // Refuses batches larger than the 64 slots, and refuses while the callback has not yet taken the
  // previous batch.
  if (Pending.load(std::memory_order_acquire) || messages.size() > Messages.size()) return false;
  Count = messages.size();
  Offset = offset;
  for (std::size_t i = 0; i < Count; ++i) Messages[i] = messages[i];
  // The release store publishes Count, Offset and Messages before the callback can see Pending.
  Pending.store(true, std::memory_order_release);
  return true;
}

int TJackMidiSender::Xrun(void* self) {
  static_cast<TJackMidiSender*>(self)->XrunCount.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

int TJackMidiSender::Process(jack_nframes_t frames, void* self) {
  auto* sender = static_cast<TJackMidiSender*>(self);
  void* buffer = jack_port_get_buffer(sender->Port, frames);
  // The buffer is cleared every cycle, so idle cycles send nothing and a batch is never repeated.
  jack_midi_clear_buffer(buffer);
  // Counted before the Pending check, so cycles without a batch are counted too.
  sender->CycleCount.fetch_add(1, std::memory_order_release);
  if (!sender->Pending.load(std::memory_order_acquire)) return 0;
  // An offset past the cycle is clamped to its last frame: offset 300 in a 256-frame cycle becomes
  // 255.
  const jack_nframes_t offset = std::min<jack_nframes_t>(sender->Offset, frames - 1);
  for (std::size_t i = 0; i < sender->Count; ++i)
    jack_midi_event_write(buffer, offset, sender->Messages[i].data(), 3);
  // SentAt is stored before Pending drops, so a caller that sees Sent() true reads this batch's
  // frame.
  sender->SentAt.store(jack_last_frame_time(sender->JackClient) + offset,
                       std::memory_order_release);
  sender->Pending.store(false, std::memory_order_release);
  return 0;
}
