/*
 * Moves velocities by a random offset drawn from one engine, one value at a time.
 */
#include "app/grid/VelocityRandomizer.h"

#include <algorithm>
#include <cmath>

TVelocityRandomizer::TVelocityRandomizer() : Engine(std::random_device{}()) {}

int TVelocityRandomizer::RandomizeVelocity(int velocity, int percent) {
  // nearbyint rounds halves to even in the default rounding mode.
  const int range = std::max(0, static_cast<int>(std::nearbyint(percent * 1.28 / 2)));
  const int offset = range > 0 ? std::uniform_int_distribution<int>(0, range - 1)(Engine) : 0;
  // The direction is drawn even when the offset is 0.
  const bool down = std::uniform_int_distribution<int>(0, 1)(Engine) == 1;
  return std::clamp(down ? velocity - offset : velocity + offset, 1, TDrumHit::MaxVelocity);
}

TVelocities TVelocityRandomizer::RandomizeVelocities(const TVelocities& velocities, int percent) {
  TVelocities result{};
  for (std::size_t i = 0; i < velocities.size(); ++i)
    result[i] = RandomizeVelocity(velocities[i], percent);
  return result;
}
