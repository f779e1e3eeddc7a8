#pragma once

#include <jack/jack.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/DeviceClock.h"
#include "midi/MidiNoteScheduler.h"
#include "midi/MidiOutputPort.h"
#include "midi/SpscQueue.h"

// Our JACK MIDI output port ("ruxbeat:midi_out"), connected to one destination.
//
// Timing: JACK runs our callback once per cycle for the cycle's frames. A device clock (the
// audio output's, without its lead) maps moments of the steady clock onto JACK's frames along
// a straight line at the nominal rate, so notes keep their exact distances; each message is
// written at its own frame within the cycle, early by the port's playback latency so that it
// reaches the far end when its moment comes.
//
// Threads: callers queue commands (one at a time); the JACK callback drains the queue, never
// locks, allocates or waits. JACK's notifications (a port registered or gone, the server shut
// down) only set flags; the port's own watching thread looks at them and reconnects to the
// destination by its name when it comes back.
class TJackMidiOutputPort final : public TMidiOutputPort {
 public:
  // Null with `whyNot` set when there is no server or the destination cannot be connected.
  static std::unique_ptr<TJackMidiOutputPort> Open(const std::string& destination, int channel,
                                                   std::string& whyNot);
  ~TJackMidiOutputPort() override;

  bool NoteOn(TClockTime at, int note, int velocity) override;
  bool AllNotesOff(TClockTime at) override;
  bool Flush(std::chrono::milliseconds timeout) override;
  std::string Destination() const override { return DestinationName; }
  int Lost() const override;
  bool ServerLost() const override { return ServerGone.load(std::memory_order_acquire); }
  int Disappearances() const override { return DisappearanceCount.load(std::memory_order_relaxed); }

 private:
  struct TCommand {
    std::int64_t AtNs = 0;
    // When our sound plays on JACK too: the server's frame at which the speakers play it,
    // from the audio's own clock (AtNs is then not used).
    bool HasJackFrame = false;
    std::uint32_t JackFrame = 0;
    bool AllOff = false;
    std::uint8_t Note = 0;
    std::uint8_t Velocity = 0;
  };

  TJackMidiOutputPort(jack_client_t* client, int channel, std::string destination);
  bool Push(TCommand command);
  static int Process(jack_nframes_t frames, void* self);
  static void LatencyChanged(jack_latency_callback_mode_t mode, void* self);
  void ReadLatency();
  static void PortRegistered(jack_port_id_t, int, void* self);
  static void Shutdown(jack_status_t, const char*, void* self);
  void Watch();

  jack_client_t* Client;
  jack_port_t* Port = nullptr;
  const std::string DestinationName;
  const int Rate;
  std::unique_ptr<TDeviceClock> Clock;
  TMidiNoteScheduler Scheduler;
  TSpscQueue<TCommand, 4096> Queue;
  std::atomic<TFrame> PlaybackLatency{0};
  std::atomic<std::uint64_t> Pushed{0};
  std::atomic<std::uint64_t> Processed{0};
  std::atomic<int> LostCount{0};
  std::atomic<int> WaitingCount{0};  // events the scheduler holds for later cycles
  std::atomic<bool> ServerGone{false};
  std::atomic<bool> PortsChanged{false};
  std::atomic<int> DisappearanceCount{0};
  std::mutex WatchMutex;
  std::condition_variable WatchWake;
  bool StopWatching = false;  // under WatchMutex
  std::thread Watcher;
  // Callback only: JACK's 32-bit frame time made 64-bit, counted from the first cycle.
  bool HaveBase = false;
  std::uint32_t PreviousRaw = 0;
  TFrame Frames = 0;
};
