#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioTypes.h"

// Our own client of a running JACK server, playing what the mixer makes on ports of ours that
// are connected to the system's playback ports. An output of JACK's host API goes through it
// rather than through PortAudio's bridge: it knows the server's frame clock, so MIDI sent
// beside the sound lands on the very frame of it, and it reads the playback latency the server
// reports instead of guessing one.
class TJackOutput {
 public:
  // Called on the server's real-time thread every cycle: fills `frames` interleaved frames.
  // `jackFrame` is the server's count of the cycle's first frame; `now` is when the cycle began.
  using TPull = void (*)(void* user, float* interleaved, int frames, std::uint32_t jackFrame,
                         TClockTime now);

  // A client with `channels` output ports, not started yet. Null, with `whyNot`, when no
  // server runs or it refuses us; a build without JACK has none.
  static std::unique_ptr<TJackOutput> Open(int channels, TPull pull, void* user,
                                           std::string& whyNot);
  virtual ~TJackOutput() = default;

  virtual int Rate() const = 0;
  // The clients whose audio inputs we can play to ("system" is the speakers).
  virtual std::vector<std::string> Destinations() const = 0;
  // Starts the cycles and connects our ports to the audio inputs of the client named
  // `destination` (as JACK's host API lists them as outputs: "system" is the speakers).
  virtual bool Start(const std::string& destination, std::string& whyNot) = 0;
  // Frames between our ports and the speakers, as the server reports them.
  virtual TFrame PlaybackLatency() const = 0;
  // Cycles the server reported late (the speakers then played silence).
  virtual int Xruns() const = 0;
  // The server has stopped (or thrown us out): no cycle comes any more.
  virtual bool ServerLost() const = 0;
};
