// The simulated world: terrain, airports, objects, weather and clock, and the
// one step that moves it through a frame.
#pragma once

#include <optional>

#include "frame/records.h"
#include "host/world/air.h"
#include "host/world/airports.h"
#include "host/world/clock.h"
#include "host/world/flight_model.h"
#include "host/world/objects.h"
#include "host/world/terrain.h"

namespace host::world {

// The user's ground state as HostGetObjectState reports it.
enum GroundState : std::int32_t { kAirborne = 0, kRolling = 1, kAtRest = 2 };

frame::WeatherRecord DefaultWeather();

class World {
 public:
  // Moves every object by its speed along its heading and pitch (the user's
  // glider by its flight model, when it has one, unless a plug-in set its
  // speed), lets the airborne ones drift with the moving air, keeps each on
  // or above the ground, and runs the clock.
  void Advance(double seconds);

  // The air's movement: the wind of the weather a plug-in set, while the air
  // moves; still air otherwise.
  // Asked many times a frame by the world and the pilot: worked out again
  // only when the weather's wind is not the one last asked about.
  Wind AirWind() const {
    if (!movingAir || !weatherSet) return Wind{};
    if (weather.windSpeed != windAsked_.speed || weather.windDirection != windAsked_.direction || !windKnown_) {
      windAsked_ = {weather.windSpeed, weather.windDirection};
      wind_ = WindOf(weather);
      windKnown_ = true;
    }
    return wind_;
  }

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
  bool weatherSet = false;  // a plug-in has set the weather

  // A gliding host's own physics, off unless asked for, so that a bare host
  // moves objects only as the plug-ins tell it to.
  std::optional<FlightModel> userFlight;
  bool movingAir = false;

 private:
  struct WindAsked {
    std::int32_t speed = 0;
    std::int32_t direction = 0;
  };
  mutable WindAsked windAsked_;
  mutable Wind wind_;
  mutable bool windKnown_ = false;
};

}  // namespace host::world
