#pragma once

#include <string>
#include <vector>

// One output device of the system, as PortAudio offers it.
struct TOutputDevice {
  int Index;                        // PortAudio's index: the same while no device comes or goes
  std::string HostApi;              // "ALSA", "JACK Audio Connection Kit"...
  std::string Name;                 // "default", "pulse", "HDA Intel PCH: ALC892 Analog (hw:0,0)"
  int MaxChannels;                  // output channels
  double DefaultLowLatencySeconds;  // the device's own suggestion for interactive use
  bool IsDefault;                   // the system's default output
};

// Every device that can play, in index order. Starts PortAudio for the question and ends it
// again (an open output keeps running), printing nothing: empty when PortAudio cannot start.
std::vector<TOutputDevice> ListOutputDevices();
