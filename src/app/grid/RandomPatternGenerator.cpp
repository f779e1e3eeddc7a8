/*
 * Fills every track of a pattern with a random run of single hits and tuplets. The structure comes
 * from Uniform and the velocities from Velocities, so tests can script the one and seed the other
 * apart.
 */
#include "app/grid/RandomPatternGenerator.h"

#include <memory>
#include <random>

#include "model/DrumPattern.h"

namespace {

constexpr int RandomVelocity = 100;
constexpr int RandomPercent = 25;

}  // namespace

TRandomPatternGenerator::TRandomPatternGenerator() {
  // The engine sits behind a shared pointer because std::function needs a copyable target, so
  // copies of the generator keep drawing from one engine.
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  Uniform = [engine](int high) { return std::uniform_int_distribution<int>(0, high)(*engine); };
}

TRandomPatternGenerator::TRandomPatternGenerator(TUniform uniform, std::uint64_t velocitySeed)
    : Uniform(std::move(uniform)), Velocities(velocitySeed) {}

void TRandomPatternGenerator::GenerateRandomPattern(TDrumPattern& pattern) {
  pattern.ClearAllHits();
  const int steps = pattern.StepCount();
  for (int t = 0; t < pattern.TrackCount; ++t) {
    int s = 0;
    while (s <= steps - 1) {
      int length = 1;
      if (Uniform(2) == 1) {
        pattern.SetTrackSingleHit(t, s,
                                  Velocities.RandomizeVelocity(RandomVelocity, RandomPercent));
      } else {
        const int numHits = Uniform(8) + 1;
        length = Uniform(7) + 1;
        TVelocities velocities;
        velocities.fill(RandomVelocity);
        // A single "tuplet" or one running past the end is refused and leaves the steps empty.
        pattern.SetTrackTuplet(t, s, numHits, length,
                               Velocities.RandomizeVelocities(velocities, RandomPercent));
      }
      // The next attempt starts after the tuplet's length plus a gap of 0..3, even when the model
      // refused the tuplet: e.g. s 0, length 4 and gap 2 give s 6.
      s += length + Uniform(3);
    }
  }
}
