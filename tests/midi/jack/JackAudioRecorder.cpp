/*
 * Records where sounds start on a JACK audio input. The constructor opens a client without
 * starting a server and registers one input port plus a process and an xrun callback. Process
 * scans each cycle's samples and appends onset frames, which Onsets reads up to an atomic count.
 * ListenTo needs a constructed client whose Ok() holds, and SourceLatency asks about the first
 * port ListenTo connected.
 */
#include "JackAudioRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/WavWriter.h"

TJackAudioRecorder::TJackAudioRecorder(const std::string& clientName) {
  jack_status_t status{};
  JackClient = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  // With no server, JackClient stays null and Port is never set, so Ok() reports false.
  if (!JackClient) return;
  jack_port_t* port =
      jack_port_register(JackClient, "audio_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  if (!port || jack_set_process_callback(JackClient, &Process, this) != 0 ||
      jack_set_xrun_callback(JackClient, &Xrun, this) != 0)
    return;
  Port = port;
  // Port is set only once both callbacks are in place; a failed activation clears it again so Ok()
  // is false.
  if (jack_activate(JackClient) != 0) Port = nullptr;
}

TJackAudioRecorder::~TJackAudioRecorder() {
  if (JackClient) {
    jack_deactivate(JackClient);
    jack_client_close(JackClient);
  }
}

std::string TJackAudioRecorder::WriteSample(const std::string& path, int rate) {
  // Every frame is 0.5, above Threshold, so the first frame already counts as the onset.
  const std::vector<float> block(200, 0.5F);
  TWavWriter writer;
  if (!writer.Open(path, rate, 1, TSampleFormat::Float32) ||
      !writer.Write(block.data(), static_cast<TFrame>(block.size())) || !writer.Close())
    return "";
  return path;
}

bool TJackAudioRecorder::ListenTo(const std::string& client) {
  // The pattern takes any client whose name begins with `client`: "ruxbeat" matches both
  // "ruxbeat:out_1" and "ruxbeat-2:out".
  const std::string pattern = "^" + client + "[^:]*:";
  const char** ports =
      jack_get_ports(JackClient, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  if (!ports) return false;
  bool connected = false;
  for (const char** p = ports; *p; ++p) {
    if (jack_connect(JackClient, *p, jack_port_name(Port)) != 0) continue;
    // Failed connections are skipped, and Source keeps only the first port that did connect.
    if (!connected) Source = *p;
    connected = true;
  }
  jack_free(ports);
  return connected;
}

std::int64_t TJackAudioRecorder::SourceLatency() const {
  jack_port_t* source = jack_port_by_name(JackClient, Source.c_str());
  if (!source) return -1;
  jack_latency_range_t range{};
  jack_port_get_latency_range(source, JackPlaybackLatency, &range);
  return range.max;
}

std::vector<std::int64_t> TJackAudioRecorder::Onsets() const {
  // The acquire load pairs with Process's release store, so every entry below `count` is fully
  // written.
  const std::size_t count = Count.load(std::memory_order_acquire);
  return {Recorded.begin(), Recorded.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::int64_t> TJackAudioRecorder::XrunFrames() const {
  // XrunCount keeps counting past Capacity while only the first Capacity frames are stored, hence
  // the clamp.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(Xruns()), XrunAt.size());
  return {XrunAt.begin(), XrunAt.begin() + static_cast<std::ptrdiff_t>(count)};
}

int TJackAudioRecorder::Xrun(void* self) {
  auto* recorder = static_cast<TJackAudioRecorder*>(self);
  const int index = recorder->XrunCount.load(std::memory_order_relaxed);
  if (static_cast<std::size_t>(index) < recorder->XrunAt.size())
    recorder->XrunAt[static_cast<std::size_t>(index)] = jack_frame_time(recorder->JackClient);
  recorder->XrunCount.store(index + 1, std::memory_order_release);
  return 0;
}

int TJackAudioRecorder::Process(jack_nframes_t frames, void* self) {
  auto* recorder = static_cast<TJackAudioRecorder*>(self);
  const auto* samples = static_cast<const float*>(jack_port_get_buffer(recorder->Port, frames));
  const std::int64_t start = jack_last_frame_time(recorder->JackClient);
  std::size_t stored = recorder->Count.load(std::memory_order_relaxed);
  for (jack_nframes_t i = 0; i < frames; ++i) {
    if (std::fabs(samples[i]) < Threshold) {
      ++recorder->Quiet;
      continue;
    }
    // Quiet carries over between cycles and starts at QuietFrames, so the very first loud sample
    // counts as an onset.
    if (recorder->Quiet >= QuietFrames && stored < Capacity)
      recorder->Recorded[stored++] = start + i;
    recorder->Quiet = 0;
  }
  recorder->Count.store(stored, std::memory_order_release);
  return 0;
}
