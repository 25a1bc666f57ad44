/*
 * Fills the host's world from a scenario and finds the height that heights above the field are
 * measured from. FieldElevationFeet reads the airports and terrain from the world, so BuildWorld
 * has to run on it first.
 */
#include "tools/simhost/flight/world_builder.h"

namespace simhost::flight {

void BuildWorld(const scenario::Scenario& scenario, host::world::World& world) {
  // Replaces the whole terrain, so the default tile and the single tiles have to be set after it.
  world.terrain = host::world::Terrain(scenario.tileArcSeconds);
  world.terrain.SetDefaultTile(scenario.defaultTile);
  if (scenario.land) {
    for (const scenario::LandTile& t : scenario::ThermalTiles(*scenario.land)) {
      world.terrain.SetTile({t.row, t.column}, {t.areaCode, t.positionValue, scenario.defaultTile.elevationFeet});
    }
  }
  for (const scenario::TileRow& row : scenario.tiles) {
    // The last column is included: 3 to 5 sets three tiles.
    for (std::int32_t column = row.firstColumn; column <= row.lastColumn; ++column) {
      world.terrain.SetTile({row.row, column}, row.tile);
    }
  }
  for (const host::world::Airport& airport : scenario.airports) world.airports.Add(airport);
  host::world::WorldObject& user = world.objects.User();
  user.title = scenario.user.title;
  user.size = scenario.user.size;
  user.restHeightFeet = scenario.user.restHeightFeet;
  user.position = scenario.user.position;
  user.orientation = frame::Orientation{0.0, scenario.user.headingRadians, 0.0};
  user.speedKnots = scenario.user.speedKnots;
}

double FieldElevationFeet(const scenario::Scenario& scenario, const host::world::World& world) {
  const host::world::Airport* airport = world.airports.Nearest(scenario.user.position);
  // Takes the first end of the first runway, so the airport must have a runway.
  if (airport != nullptr) return airport->runways.front().first.position.altitude;
  return world.GroundFeet(scenario.user.position);
}

}  // namespace simhost::flight
