// The wind's random walk, one step per variation.
#pragma once

#include <cstdint>

namespace nimbra {

// Steps of -5 to +4 degrees keep the direction within one turn of 0 to 359.
constexpr std::int32_t StepWindDirection(std::int32_t direction, std::int32_t step) {
  direction += step;
  if (direction < 0) direction += 360;
  if (direction > 359) direction -= 360;
  return direction;
}

// Calm is the floor; there is no ceiling.
constexpr std::int32_t StepWindSpeed(std::int32_t speed, std::int32_t step) {
  speed += step;
  return speed < 0 ? 0 : speed;
}

}  // namespace nimbra
