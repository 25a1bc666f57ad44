// The weather cycle: a one-time set-up from the settings document, the
// weather and clock put in force on the next time slice, and a variation
// each time more than the period of simulated time has passed.
#pragma once

#include <cstdint>

#include "frame/records.h"
#include "nimbra/weather_settings.h"

namespace nimbra {

// One set per library; the cycle assumes one instance at a time.
struct WeatherCycle {
  WeatherSettings settings{};
  double variationPeriod = 30.0;  // until the first read; the set-up never clears it
  frame::WeatherRecord weather{};
  frame::TimeOfDay timeOfDay{};
  bool pendingApply = true;  // the next time slice sends weather and clock
  float elapsedSeconds = 0.0f;
};

WeatherCycle& Cycle();

// `setUpFlag` is the instance's byte of host memory: 0 until set up.
void SetUp(std::uint8_t& setUpFlag);
void TimeSlice(std::uint8_t& setUpFlag);

}  // namespace nimbra
