/*
 * Synthesizes each sound of the demo kit as mono float samples at 44100 Hz. Each sound hands
 * Render a per-sample lambda that captures by reference its noise, metal and sweep sources and its
 * biquad filters, so each call advances their state one sample and Render must call it with i
 * rising from 0, which it does. Finish then scales the result to a chosen peak and fades its tail
 * to zero. Kit builds three velocity layers of kick, snare and closed hi-hat plus single sounds,
 * each from its own fixed seed, then sorts them by file name.
 */
#include "DrumSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Kept as a double so frequency / Rate divides in floating point rather than in int.
constexpr double Rate = TDrumSynth::SampleRate;
constexpr double TwoPi = 2.0 * std::numbers::pi;

// xorshift64*: our own generator, because the standard distributions may differ between
// library versions and the kit must come out bit-identical.
class TNoise {
 public:
  // A zero seed would leave State at zero and Next would return -1 on every call; each seed passed
  // in this file is nonzero.
  explicit TNoise(std::uint64_t seed) : State(seed) {}
  double Next() {
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    // The top 53 bits, 0 to 2^53 - 1, times 2^-52 give 0 to just under 2, so the result runs from
    // -1 to just under 1.
    const std::uint64_t r = State * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(r >> 11) * 0x1.0p-52 - 1.0;  // -1..1
  }

 private:
  std::uint64_t State;
};

// A second-order filter after the well-known audio EQ cookbook formulas.
class TBiquad {
 public:
  enum class TKind { LowPass, HighPass, BandPass };
  // w is the centre or corner frequency in radians per sample, e.g. 1200 Hz gives 2 * pi * 1200 /
  // 44100, about 0.171; every coefficient is divided by a0 so Process can treat a0 as 1.
  TBiquad(TKind kind, double frequency, double q) {
    const double w = TwoPi * frequency / Rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case TKind::LowPass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        break;
      case TKind::HighPass:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        break;
      case TKind::BandPass:
        b0 = alpha, b1 = 0, b2 = -alpha;
        break;
    }
    const double a0 = 1 + alpha;
    B0 = b0 / a0, B1 = b1 / a0, B2 = b2 / a0, A1 = -2 * c / a0, A2 = (1 - alpha) / a0;
  }
  double Process(double x) {
    // X1, X2 hold the last two inputs and Y1, Y2 the last two outputs, so each signal path needs
    // its own TBiquad; one instance shared between two paths would mix their histories.
    const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1, X1 = x, Y2 = Y1, Y1 = y;
    return y;
  }

 private:
  double B0, B1, B2, A1, A2;
  double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

// The six detuned square waves of classic analogue hi-hats and cymbals: inharmonic enough to
// sound metallic once filtered.
class TMetal {
 public:
  // Scale multiplies all six base frequencies and keeps their ratios, e.g. 1.4 turns 205.3 to 800
  // Hz into about 287.4 to 1120 Hz.
  explicit TMetal(double scale) {
    static constexpr double Base[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (int i = 0; i < 6; ++i) Frequency[i] = Base[i] * scale;
  }
  double Next() {
    double sum = 0;
    for (int i = 0; i < 6; ++i) {
      // Phase counts cycles in 0..1; subtracting its floor wraps it, and each wave is +1 in the
      // first half cycle and -1 in the second, so the average lands on -1, -2/3, ... 1.
      Phase[i] += Frequency[i] / Rate;
      Phase[i] -= std::floor(Phase[i]);
      sum += Phase[i] < 0.5 ? 1.0 : -1.0;
    }
    return sum / 6.0;
  }

 private:
  double Frequency[6] = {};
  double Phase[6] = {};
};

std::vector<float> Render(double seconds, auto&& frame) {
  // The length truncates seconds * Rate, e.g. 0.4 s gives 17640 samples; frame gets the time in
  // seconds, i / Rate.
  std::vector<float> out(static_cast<std::size_t>(seconds * Rate));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(frame(i / Rate));
  return out;
}

// Scales to the given peak, and fades the last milliseconds out so no sample ends in a click.
std::vector<float> Finish(std::vector<float> s, double peak, double fadeSeconds = 0.01) {
  float max = 0;
  for (float x : s) max = std::max(max, std::fabs(x));
  // An all-zero or empty buffer gets gain 0 instead of a division by zero.
  const double gain = max > 0 ? peak / max : 0;
  // The fade never covers more samples than the buffer has.
  const std::size_t fade = std::min(s.size(), static_cast<std::size_t>(fadeSeconds * Rate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    double g = gain;
    const std::size_t left = s.size() - i;
    // left counts down from fade to 1, so the factor falls from (fade - 1) / fade to exactly 0 on
    // the last sample, e.g. with the default 441-sample fade the first faded sample keeps 440/441.
    if (left <= fade) g *= static_cast<double>(left - 1) / static_cast<double>(fade);
    s[i] = static_cast<float>(s[i] * g);
  }
  return s;
}

// A linear ramp from 0 to 1 over the given time, e.g. 0.001 s covers about 44 samples.
double Attack(double t, double seconds) {
  return t < seconds ? t / seconds : 1.0;
}

// A sine whose pitch falls from `from` to `to` Hz with time constant `tau`.
class TSweep {
 public:
  TSweep(double from, double to, double tau) : From(from), To(to), Tau(tau) {}
  double Next(double t) {
    // The frequency decays from From towards To; accumulating it into Phase one sample at a time
    // keeps the sine continuous while the pitch moves. Next must be called once per sample in time
    // order.
    Phase += TwoPi * (To + (From - To) * std::exp(-t / Tau)) / Rate;
    return std::sin(Phase);
  }

 private:
  double From, To, Tau, Phase = 0;
};

// strength 0..1: soft to hard. A harder hit is louder, starts higher and clicks more.
std::vector<float> Kick(double strength, std::uint64_t seed) {
  TNoise noise(seed);
  TBiquad clickFilter(TBiquad::TKind::LowPass, 4000, 0.7);
  // At strength 1 the pitch starts at 200 Hz and after 35 ms is about 48 + 152 / e, near 104 Hz,
  // settling on 48 Hz.
  TSweep body(110 + 90 * strength, 48, 0.035);
  const double drive = 1.0 + 1.5 * strength;
  return Finish(Render(0.55,
                       [&](double t) {
                         const double b = body.Next(t) * std::exp(-t / 0.32) * Attack(t, 0.001);
                         const double c = clickFilter.Process(noise.Next()) * std::exp(-t / 0.004) *
                                          (0.2 + 0.5 * strength);
                         // tanh saturates louder mixes; dividing by tanh(drive) maps an input of 1
                         // back to 1, with drive from 1 at strength 0 to 2.5 at strength 1.
                         return std::tanh((b + c) * drive) / std::tanh(drive);
                       }),
                0.45 + 0.5 * strength);
}

std::vector<float> Snare(double strength, std::uint64_t seed) {
  TNoise noise(seed);
  TBiquad high(TBiquad::TKind::HighPass, 1200, 0.7);
  TBiquad low(TBiquad::TKind::LowPass, 9000, 0.7);
  TSweep head(230, 185, 0.02);
  return Finish(Render(0.35,
                       [&](double t) {
                         const double tone =
                             (0.6 * head.Next(t) + 0.4 * std::sin(TwoPi * 330 * t)) *
                             std::exp(-t / 0.06);
                         // High-pass at 1200 Hz then low-pass at 9000 Hz bands the noise for the
                         // wires, whose decay lengthens from 0.09 to 0.14 s with strength.
                         const double wires = low.Process(high.Process(noise.Next())) *
                                              std::exp(-t / (0.09 + 0.05 * strength));
                         return (0.6 * tone + (0.5 + 0.4 * strength) * wires) * Attack(t, 0.0008);
                       }),
                0.4 + 0.5 * strength);
}

std::vector<float> HiHat(double decay, double seconds, double peak, std::uint64_t seed) {
  TNoise noise(seed);
  TMetal metal(1.0);
  TBiquad band(TBiquad::TKind::BandPass, 10000, 1.0);
  TBiquad high(TBiquad::TKind::HighPass, 7000, 0.7);
  TBiquad noiseHigh(TBiquad::TKind::HighPass, 8000, 0.7);
  return Finish(Render(seconds,
                       [&](double t) {
                         const double m = high.Process(band.Process(metal.Next()));
                         const double n = noiseHigh.Process(noise.Next());
                         return (0.6 * m + 0.4 * n) * std::exp(-t / decay) * Attack(t, 0.0005);
                       }),
                peak, std::min(0.05, seconds / 4));
}

std::vector<float> Clap(std::uint64_t seed) {
  TNoise noise(seed);
  TBiquad band(TBiquad::TKind::BandPass, 1100, 0.9);
  TBiquad high(TBiquad::TKind::HighPass, 600, 0.7);
  return Finish(Render(0.4,
                       [&](double t) {
                         // Three quick slaps of several hands, then the room's short tail.
                         double env = 0;
                         // Three bursts 11 ms apart, each decaying with a 6 ms time constant, add
                         // up where they overlap.
                         for (double start : {0.0, 0.011, 0.022}) {
                           if (t >= start) env += std::exp(-(t - start) / 0.006);
                         }
                         if (t >= 0.03) env += 0.7 * std::exp(-(t - 0.03) / 0.11);
                         return high.Process(band.Process(noise.Next())) * env;
                       }),
                0.8);
}

std::vector<float> Tom(double frequency, double decay, double seconds, std::uint64_t seed) {
  TNoise noise(seed);
  TBiquad clickFilter(TBiquad::TKind::LowPass, 3000, 0.7);
  // The body falls from 1.6 times the tuned pitch to the pitch itself, e.g. 152 Hz down to 95 Hz
  // for the low tom.
  TSweep body(frequency * 1.6, frequency, 0.06);
  TSweep overtone(frequency * 2.4, frequency * 1.5, 0.05);
  return Finish(Render(seconds,
                       [&](double t) {
                         const double b = (body.Next(t) + 0.15 * overtone.Next(t)) *
                                          std::exp(-t / decay) * Attack(t, 0.001);
                         const double c =
                             clickFilter.Process(noise.Next()) * std::exp(-t / 0.01) * 0.15;
                         return b + c;
                       }),
                0.8);
}

std::vector<float> Crash(std::uint64_t seed) {
  TNoise noise(seed);
  TMetal metal(1.4);
  TBiquad high(TBiquad::TKind::HighPass, 3500, 0.7);
  TBiquad band(TBiquad::TKind::BandPass, 6000, 0.6);
  return Finish(Render(1.6,
                       [&](double t) {
                         const double source = 0.5 * metal.Next() + 0.5 * noise.Next();
                         const double s = high.Process(source) + 0.5 * band.Process(source);
                         return s * std::exp(-t / 0.55) * Attack(t, 0.001);
                       }),
                0.75, 0.1);
}

std::vector<float> Ride(std::uint64_t seed) {
  TNoise noise(seed);
  TMetal metal(1.8);
  TBiquad metalHigh(TBiquad::TKind::HighPass, 5000, 0.7);
  TBiquad noiseHigh(TBiquad::TKind::HighPass, 7000, 0.7);
  static constexpr double Bell[4] = {2950, 4100, 5230, 6710};
  return Finish(Render(1.6,
                       [&](double t) {
                         double bell = 0;
                         // Four fixed sine partials, each divided by 4, keep the bell within
                         // -1..1.
                         for (double f : Bell) bell += std::sin(TwoPi * f * t) / 4.0;
                         const double ping = noiseHigh.Process(noise.Next()) * std::exp(-t / 0.15);
                         const double wash = metalHigh.Process(metal.Next()) * std::exp(-t / 0.5);
                         return (0.35 * bell * std::exp(-t / 0.8) + 0.4 * wash + 0.3 * ping) *
                                Attack(t, 0.0008);
                       }),
                0.6, 0.1);
}

}  // namespace

std::vector<TDrumSynth::TSound> TDrumSynth::Kit() {
  std::vector<TSound> kit;
  static constexpr double Strength[3] = {0.0, 0.5, 1.0};
  static const char* const Level[3] = {"soft", "medium", "hard"};
  // Layer i is written as file number i + 1, so -1 is the softest (strength 0) and -3 the hardest
  // (strength 1).
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    // The high part of each seed separates the sound families (0x1000 kick, 0x2000 snare, ...) and
    // the layer is added to it, so no two sounds draw the same noise.
    const auto seed = static_cast<std::uint64_t>(i + 1);
    kit.push_back({"kick-" + n + ".wav", std::string("kick, ") + Level[i] + " hit",
                   Kick(Strength[i], 0x1000 + seed)});
    kit.push_back({"snare-" + n + ".wav", std::string("snare, ") + Level[i] + " hit",
                   Snare(Strength[i], 0x2000 + seed)});
    // Harder closed hats ring longer, decay from 0.018 to 0.030 s, and peak louder, from 0.35 to
    // 0.75.
    kit.push_back(
        {"hihat-closed-" + n + ".wav", std::string("closed hi-hat, ") + Level[i] + " hit",
         HiHat(0.018 + 0.012 * Strength[i], 0.15, 0.35 + 0.4 * Strength[i], 0x3000 + seed)});
  }
  kit.push_back({"hihat-open.wav", "open hi-hat", HiHat(0.32, 0.8, 0.7, 0x4001)});
  kit.push_back({"clap.wav", "hand clap", Clap(0x5001)});
  kit.push_back({"tom-low.wav", "low tom", Tom(95, 0.32, 0.7, 0x6001)});
  kit.push_back({"tom-mid.wav", "mid tom", Tom(135, 0.26, 0.6, 0x6002)});
  kit.push_back({"tom-high.wav", "high tom", Tom(185, 0.22, 0.5, 0x6003)});
  kit.push_back({"crash.wav", "crash cymbal", Crash(0x7001)});
  kit.push_back({"ride.wav", "ride cymbal", Ride(0x8001)});
  // The README order comes from this sort, not from the order of the pushes above.
  std::sort(kit.begin(), kit.end(),
            [](const TSound& a, const TSound& b) { return a.FileName < b.FileName; });
  return kit;
}
