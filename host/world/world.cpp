#include "host/world/world.h"

#include <algorithm>
#include <cmath>

#include "host/world/geometry.h"

namespace host::world {

frame::WeatherRecord DefaultWeather() {
  frame::WeatherRecord weather{};
  weather.visibility = 20.0;
  weather.surfaceTemperature = 59;
  weather.dewPoint = 45;
  weather.altimeter = 29.92;
  weather.windSpeed = 5;
  weather.gustSpeed = 7;
  weather.windDirection = 270;
  return weather;
}

void World::Advance(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  const Wind wind = AirWind();
  const DriftStep drift = DriftOver(wind, seconds);
  WorldObject* const user = &objects.User();
  // The walk fetches the slot of an object a few ahead while it moves this
  // one, so that a world larger than the cache does not wait on each.
  const Objects::Table& all = objects.All();
  auto ahead = all.begin();
  for (std::size_t i = 0; i < Objects::kPrefetchAhead && ahead != all.end(); ++i) ++ahead;
  for (auto& [id, object] : all) {
    if (ahead != all.end()) {
      __builtin_prefetch(ahead->second);
      ++ahead;
    }
    const bool airborne = HeightAboveGroundFeet(*object) > 0.0;
    // Told by its address, so that the walk reads no more of the others
    // than their first line.
    const bool isUser = object == user;
    const bool flown = isUser && userFlight && !object->speedSet;
    if (flown) {
      userFlight->Step(*object, !airborne, seconds, wind);
    } else if (object->speedKnots != 0.0 && std::isfinite(object->speedKnots)) {
      const double distance = KnotsToFeetPerSecond(object->speedKnots) * seconds;
      object->headingSines.For(object->orientation.heading);
      object->pitchSines.For(object->orientation.pitch);
      object->position = world::Advance(object->position, object->headingSines, object->pitchSines, distance);
    }
    if (isUser) object->speedSet = false;
    if (airborne) object->position = Drifted(object->position, drift);
    object->position = OnOrAboveGround(*object, object->position);
    // The ground velocity carries through the touchdown: the drift it had in
    // the air is now its roll.
    if (flown && airborne && HeightAboveGroundFeet(*object) == 0.0) FlightModel::Touchdown(*object, wind);
  }
  clock.Advance(seconds);
}

double World::HeightAboveGroundFeet(const WorldObject& object) const {
  // With 0.0 as the first argument, std::max turns a NaN height into 0, so such an object counts
  // as on the ground.
  return std::max(0.0, object.position.altitude - GroundFeet(object.position) - object.restHeightFeet);
}

GroundState World::StateOf(const WorldObject& object) const {
  if (HeightAboveGroundFeet(object) > 0.0) return kAirborne;
  return object.speedKnots > 0.0 ? kRolling : kAtRest;
}

frame::Position World::OnOrAboveGround(const WorldObject& object, frame::Position position) const {
  const double lowest = GroundFeet(position) + object.restHeightFeet;
  if (!(position.altitude >= lowest)) position.altitude = lowest;  // NaN lands on the ground too
  return position;
}

}  // namespace host::world
