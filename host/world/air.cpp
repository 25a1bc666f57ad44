/*
 * Turns the weather's wind into a bearing and speed, and those into the step that carries a
 * position along with the air.
 */
#include "host/world/air.h"

#include <algorithm>
#include <cmath>

#include "host/world/geometry.h"

namespace host::world {

Wind WindOf(const frame::WeatherRecord& weather) {
  // A negative speed counts as calm.
  const double knots = std::max(0.0, double(weather.windSpeed));
  return {NormalizeRadians(double(weather.windDirection) * kTwoPi / 360.0), knots};
}

DriftStep DriftOver(const Wind& wind, double seconds) {
  if (wind.knots == 0.0) return {};
  // The air moves toward where the wind blows to.
  const double arcSeconds = KnotsToFeetPerSecond(wind.knots) * seconds / kFeetPerArcSecond;
  // Wind from north (0 radians) has cosine 1 and sine 0: all south.
  return {arcSeconds * std::cos(wind.fromRadians), arcSeconds * std::sin(wind.fromRadians)};
}

frame::Position Drift(frame::Position position, const Wind& wind, double seconds) {
  if (wind.knots == 0.0) return position;
  return Drifted(position, DriftOver(wind, seconds));
}

}  // namespace host::world
