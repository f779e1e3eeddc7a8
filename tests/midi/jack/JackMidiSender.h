#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A JACK client of the tests' own with one MIDI output port ("<client>:out"), playing the part
// of pads: Send hands it messages that it writes in its next cycle.
class TJackMidiSender {
 public:
  explicit TJackMidiSender(const std::string& clientName);
  ~TJackMidiSender();
  TJackMidiSender(const TJackMidiSender&) = delete;
  TJackMidiSender& operator=(const TJackMidiSender&) = delete;

  bool Ok() const { return Port != nullptr; }
  std::string PortName() const;
  // Queues three-byte messages for the next cycle, at `offset` frames into it (its last frame
  // at most); false while an earlier batch is still queued.
  bool Send(const std::vector<std::array<std::uint8_t, 3>>& messages, std::uint32_t offset = 0);
  // Whether the last batch has been written.
  bool Sent() const { return !Pending.load(std::memory_order_acquire); }
  // The absolute JACK frame the last batch was written at, its offset included (-1 before the
  // first).
  std::int64_t SentFrame() const { return SentAt.load(std::memory_order_acquire); }
  // Cycles run, and cycles the server reported as overrun, since activation.
  std::uint64_t Cycles() const { return CycleCount.load(std::memory_order_acquire); }
  int Xruns() const { return XrunCount.load(std::memory_order_relaxed); }

 private:
  static int Process(jack_nframes_t frames, void* self);
  static int Xrun(void* self);

  jack_client_t* JackClient = nullptr;
  jack_port_t* Port = nullptr;
  std::array<std::array<std::uint8_t, 3>, 64> Messages{};
  std::size_t Count = 0;
  std::uint32_t Offset = 0;
  std::atomic<bool> Pending{false};
  std::atomic<std::int64_t> SentAt{-1};
  std::atomic<std::uint64_t> CycleCount{0};
  std::atomic<int> XrunCount{0};
};
