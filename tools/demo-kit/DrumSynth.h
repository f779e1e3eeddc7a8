#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Synthesizes the sounds of the demo kit. Everything is computed from a fixed seed with plain
// arithmetic, so the same build writes the same samples every time.
class TDrumSynth {
 public:
  static constexpr int SampleRate = 44100;

  struct TSound {
    std::string FileName;       // e.g. "kick-2.wav"
    std::string Description;    // one line for the kit's README
    std::vector<float> Frames;  // mono, -1..1
  };

  // The whole kit, in the order of its README.
  static std::vector<TSound> Kit();
};
