// The scenario's world in the host: terrain, airports and the user's aircraft.
#pragma once

#include "host/world/world.h"
#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

void BuildWorld(const scenario::Scenario& scenario, host::world::World& world);

// The elevation of the airport nearest the user's start, or of the ground
// there when there is none: what "above the field" is measured from.
double FieldElevationFeet(const scenario::Scenario& scenario, const host::world::World& world);

}  // namespace simhost::flight
