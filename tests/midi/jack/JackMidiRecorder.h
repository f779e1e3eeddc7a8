#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A JACK client of the tests' own with one MIDI input port ("<client>:in"): it records every
// message that reaches it with its absolute JACK frame (the cycle's frame time plus the
// event's offset), as a module at the end of our cable would receive it.
class TJackMidiRecorder {
 public:
  struct TEvent {
    std::int64_t Frame = 0;
    std::array<std::uint8_t, 3> Bytes{};
    int Size = 0;
  };

  // Opens and activates the client; Ok() false when no server answers.
  explicit TJackMidiRecorder(const std::string& clientName);
  ~TJackMidiRecorder();
  TJackMidiRecorder(const TJackMidiRecorder&) = delete;
  TJackMidiRecorder& operator=(const TJackMidiRecorder&) = delete;

  bool Ok() const { return Port != nullptr; }
  std::string PortName() const;
  jack_client_t* Client() const { return JackClient; }
  int Rate() const;
  // Everything recorded so far (a copy, safe while recording goes on).
  std::vector<TEvent> Events() const;
  // When each cycle ran: its first frame and the steady clock's nanoseconds at the callback.
  struct TCycle {
    std::int64_t Frame = 0;
    std::int64_t Ns = 0;
  };
  std::vector<TCycle> CycleLog() const;
  // Cycles the server reported as overrun (late beyond its period) since activation.
  int Xruns() const { return XrunCount.load(std::memory_order_relaxed); }
  // Cycles run since activation.
  std::uint64_t Cycles() const { return CycleCount.load(std::memory_order_acquire); }

 private:
  static int Process(jack_nframes_t frames, void* self);
  static int Xrun(void* self);

  // Room for a ten-minute song's notes, made before the client starts.
  static constexpr std::size_t Capacity = 1 << 17;
  jack_client_t* JackClient = nullptr;
  jack_port_t* Port = nullptr;
  std::vector<TEvent> Recorded = std::vector<TEvent>(Capacity);
  std::atomic<std::size_t> Count{0};
  std::atomic<std::uint64_t> CycleCount{0};
  std::atomic<int> XrunCount{0};
  static constexpr std::size_t CycleCapacity = 4096;
  std::vector<TCycle> Cycles_ = std::vector<TCycle>(CycleCapacity);
};
