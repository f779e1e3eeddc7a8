// `ruxbeat-cli devices`: lists the audio outputs that RUXBEAT_AUDIO_DEVICE and the stored
// settings may name, by index or by name, with the system's default marked.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "engine/OutputDevices.h"

namespace {

constexpr const char* Usage = "devices";

int Devices(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "Usage: ruxbeat-cli %s\n", Usage);
    return 2;
  }
  const std::vector<TOutputDevice> devices = ListOutputDevices();
  if (devices.empty()) {
    std::printf("No audio output devices.\n");
    return 0;
  }
  std::size_t apiWidth = 8;  // "Host API"
  for (const TOutputDevice& d : devices) apiWidth = std::max(apiWidth, d.HostApi.size());
  std::printf("  Index  %-*s  Channels  Latency  Name\n", static_cast<int>(apiWidth), "Host API");
  for (const TOutputDevice& d : devices) {
    std::printf("%s %5d  %-*s  %8d  %4.1f ms  %s\n", d.IsDefault ? "*" : " ", d.Index,
                static_cast<int>(apiWidth), d.HostApi.c_str(), d.MaxChannels,
                d.DefaultLowLatencySeconds * 1000.0, d.Name.c_str());
  }
  std::printf(
      "\n* the system's default output. Choose another by index or name with\n"
      "RUXBEAT_AUDIO_DEVICE, for example RUXBEAT_AUDIO_DEVICE=%d.\n",
      devices.front().Index);
  return 0;
}

const TCliRegistration Registration({"devices", Usage, Devices});

}  // namespace
