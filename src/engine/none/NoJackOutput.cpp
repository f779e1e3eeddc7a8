#include "engine/JackOutput.h"

// A build without JACK: its outputs are reached through PortAudio's bridge, if at all.
std::unique_ptr<TJackOutput> TJackOutput::Open(int, TPull, void*, std::string& whyNot) {
  whyNot = "this build has no JACK output";
  return nullptr;
}
