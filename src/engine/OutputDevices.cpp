/*
 * Lists the devices that can play by opening a short PortAudio session, walking every device
 * index, skipping entries with no info or no output channels, and flagging the one that matches
 * the default output index.
 */
#include "engine/OutputDevices.h"

#include <portaudio.h>

#include "engine/PortAudioSession.h"

std::vector<TOutputDevice> ListOutputDevices() {
  std::vector<TOutputDevice> devices;
  TPortAudioSession session;
  if (!session.Started()) return devices;
  const PaDeviceIndex defaultOutput = Pa_GetDefaultOutputDevice();
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || info->maxOutputChannels < 1) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    devices.push_back({i, api && api->name ? api->name : "", info->name ? info->name : "",
                       info->maxOutputChannels, info->defaultLowOutputLatency, i == defaultOutput});
  }
  return devices;
}
