/*
 * Keeps the time of day as seconds since midnight, wrapped into [0, 86400) by one setter that the
 * others go through; non-finite input changes nothing.
 */
#include "host/world/clock.h"

#include <cmath>

namespace host::world {
namespace {
constexpr double kSecondsPerDay = 86400.0;
}

void Clock::Advance(double seconds) {
  if (std::isfinite(seconds)) SetSecondsOfDay(secondsOfDay_ + seconds);
}

frame::TimeOfDay Clock::TimeOfDay() const {
  const int whole = static_cast<int>(secondsOfDay_);
  return frame::TimeOfDay{whole / 3600, whole / 60 % 60, whole % 60, 0};
}

void Clock::SetTimeOfDay(const frame::TimeOfDay& time) {
  SetSecondsOfDay(double(time.hour) * 3600.0 + double(time.minute) * 60.0 + double(time.second));
}

void Clock::SetSecondsOfDay(double seconds) {
  if (!std::isfinite(seconds)) return;
  double wrapped = std::fmod(seconds, kSecondsPerDay);
  // fmod keeps the sign: -1 stays -1 and becomes 86399 here.
  if (wrapped < 0) wrapped += kSecondsPerDay;
  // A tiny negative remainder can round up to exactly 86400 when shifted.
  if (wrapped >= kSecondsPerDay) wrapped = 0.0;
  secondsOfDay_ = wrapped;
}

}  // namespace host::world
