#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A JACK client of the tests' own with one audio input port ("<client>:audio_in") that notes
// where each sound starts: the absolute JACK frame of the first sample louder than a threshold
// after a stretch of silence, as a recording of our output would show it.
class TJackAudioRecorder {
 public:
  // Opens and activates the client; Ok() false when no server answers.
  explicit TJackAudioRecorder(const std::string& clientName);
  ~TJackAudioRecorder();
  TJackAudioRecorder(const TJackAudioRecorder&) = delete;
  TJackAudioRecorder& operator=(const TJackAudioRecorder&) = delete;

  // Writes a WAV file at `rate` that starts at full level on its first frame, so that its
  // onset is exact, and ends before the silence an onset needs; "" when it cannot be written.
  static std::string WriteSample(const std::string& path, int rate);

  bool Ok() const { return Port != nullptr; }
  int Rate() const { return static_cast<int>(jack_get_sample_rate(JackClient)); }
  int Period() const { return static_cast<int>(jack_get_buffer_size(JackClient)); }
  // Connects every audio output port of `client` to ours; false when it has none.
  bool ListenTo(const std::string& client);
  // The playback latency JACK gives the first port ListenTo connected (what lies between our
  // input and the speakers), in frames.
  std::int64_t SourceLatency() const;
  // The frames at which sounds started so far (a copy, safe while recording goes on).
  std::vector<std::int64_t> Onsets() const;
  int Xruns() const { return XrunCount.load(std::memory_order_acquire); }
  // The server's frame time when each overrun was reported (the first ones, a long run's worth).
  std::vector<std::int64_t> XrunFrames() const;

 private:
  static int Process(jack_nframes_t frames, void* self);
  static int Xrun(void* self);

  static constexpr float Threshold = 0.05F;
  static constexpr int QuietFrames = 480;           // 10 ms at 48 kHz
  static constexpr std::size_t Capacity = 1 << 15;  // ten minutes of pads
  jack_client_t* JackClient = nullptr;
  jack_port_t* Port = nullptr;
  std::string Source;
  std::vector<std::int64_t> Recorded = std::vector<std::int64_t>(Capacity);
  std::atomic<std::size_t> Count{0};
  std::atomic<int> XrunCount{0};
  std::vector<std::int64_t> XrunAt = std::vector<std::int64_t>(Capacity);
  int Quiet = QuietFrames;  // process thread only
};
