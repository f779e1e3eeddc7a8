#pragma once

#include "engine/AudioTypes.h"

// Adds `frames` frames of `in` (inChannels interleaved), scaled by `gain`, onto `out`
// (outChannels interleaved). A mono input sounds at full level on every output channel; a
// wider input folds down: output channel c gets the average of input channels c, c + n, ...
// (n = outChannels); a narrower one repeats its channels in turn.
// Shared by the real-time and the offline mixer so both place sound the same way.
inline void MixInto(float* __restrict out, int outChannels, const float* __restrict in,
                    int inChannels, TFrame frames, float gain) {
  // The two common paths are unrolled by hand: at -O2 the compiler turns the unrolled bodies
  // into vector instructions, which it does not do for the plain loops.
  if (inChannels == outChannels) {
    const TFrame values = frames * outChannels;
    TFrame i = 0;
    for (; i + 4 <= values; i += 4) {
      out[i] += gain * in[i];
      out[i + 1] += gain * in[i + 1];
      out[i + 2] += gain * in[i + 2];
      out[i + 3] += gain * in[i + 3];
    }
    for (; i < values; ++i) out[i] += gain * in[i];
  } else if (inChannels == 1 && outChannels == 2) {
    TFrame f = 0;
    for (; f + 2 <= frames; f += 2) {
      const float a = gain * in[f];
      const float b = gain * in[f + 1];
      out[2 * f] += a;
      out[2 * f + 1] += a;
      out[2 * f + 2] += b;
      out[2 * f + 3] += b;
    }
    for (; f < frames; ++f) {
      const float v = gain * in[f];
      out[2 * f] += v;
      out[2 * f + 1] += v;
    }
  } else if (inChannels == 1) {
    for (TFrame f = 0; f < frames; ++f)
      for (int c = 0; c < outChannels; ++c) out[f * outChannels + c] += gain * in[f];
  } else {
    for (int c = 0; c < outChannels; ++c) {
      int sources = 0;
      for (int k = c; k < inChannels; k += outChannels) ++sources;
      if (sources == 0) {
        // More outputs than inputs: the input channels repeat in turn.
        const int k = c % inChannels;
        for (TFrame f = 0; f < frames; ++f)
          out[f * outChannels + c] += gain * in[f * inChannels + k];
        continue;
      }
      const float scale = gain / static_cast<float>(sources);
      for (TFrame f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int k = c; k < inChannels; k += outChannels) sum += in[f * inChannels + k];
        out[f * outChannels + c] += scale * sum;
      }
    }
  }
}
