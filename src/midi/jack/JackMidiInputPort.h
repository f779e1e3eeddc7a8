#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "midi/MidiInputPort.h"
#include "midi/SpscQueue.h"

// Our JACK MIDI input port ("ruxbeat-in:midi_in"), connected from one source. The JACK callback
// only copies note-ons, each stamped with the server's frame it came in at, into a lock-free
// queue and wakes the port's own thread, which hands them to the handler.
class TJackMidiInputPort final : public TMidiInputPort {
 public:
  // Null with `whyNot` set when there is no server or the source cannot be connected.
  static std::unique_ptr<TJackMidiInputPort> Open(const std::string& source, THandler handler,
                                                  std::string& whyNot);
  ~TJackMidiInputPort() override;

  std::string Source() const override { return SourceName; }
  int Lost() const override { return LostCount.load(std::memory_order_relaxed); }

 private:
  struct TNote {
    std::int64_t ArrivedNs = 0;
    std::uint32_t Frame = 0;
    std::uint32_t CycleFrames = 0;
    std::uint8_t Note = 0;
    std::uint8_t Velocity = 0;
    std::uint8_t Channel = 0;
  };

  TJackMidiInputPort(jack_client_t* client, std::string source, THandler handler);
  static int Process(jack_nframes_t frames, void* self);
  void Deliver();

  jack_client_t* Client;
  jack_port_t* Port = nullptr;
  const std::string SourceName;
  const THandler Handler;
  TSpscQueue<TNote, 1024> Queue;
  // Bumped by the callback for every batch; the delivering thread waits on it.
  std::atomic<std::uint32_t> Arrivals{0};
  std::atomic<bool> Stopping{false};
  std::atomic<int> LostCount{0};
  std::thread Delivery;
};
