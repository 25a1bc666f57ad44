// The simulated world: terrain, airports, objects, weather and clock, and the
// one step that moves it through a frame.
#pragma once

#include "frame/records.h"
#include "host/world/airports.h"
#include "host/world/clock.h"
#include "host/world/objects.h"
#include "host/world/terrain.h"

namespace host::world {

// The user's ground state as HostGetObjectState reports it.
enum GroundState : std::int32_t { kAirborne = 0, kRolling = 1, kAtRest = 2 };

frame::WeatherRecord DefaultWeather();

class World {
 public:
  // Moves every object by its speed along its heading and pitch, keeps it on
  // or above the ground, and runs the clock.
  void Advance(double seconds);

  double GroundFeet(const frame::Position& where) const { return terrain.ElevationFeet(where.x, where.y); }
  // 0 while the object rests on the ground.
  double HeightAboveGroundFeet(const WorldObject& object) const;
  GroundState StateOf(const WorldObject& object) const;
  // Lifts a position that lies below the ground onto it.
  frame::Position OnOrAboveGround(const WorldObject& object, frame::Position position) const;

  Terrain terrain;
  Airports airports;
  Objects objects;
  Clock clock;
  frame::WeatherRecord weather = DefaultWeather();
};

}  // namespace host::world
