// The moving air: the wind of the weather in force. Every airborne object
// drifts with it, so a tow pair drifts together; objects on the ground do not.
#pragma once

#include <cmath>

#include "frame/records.h"

namespace host::world {

struct Wind {
  double fromRadians = 0.0;  // where it blows from, clockwise from north
  double knots = 0.0;
};

// The weather's steady wind; gusts are not flown.
Wind WindOf(const frame::WeatherRecord& weather);

// How far the air carries anything in `seconds`, in arc-seconds south and
// west; one for all objects in a frame.
struct DriftStep {
  double south = 0.0;
  double west = 0.0;
};
DriftStep DriftOver(const Wind& wind, double seconds);
inline frame::Position Drifted(frame::Position position, const DriftStep& step) {
  position.x -= step.south;
  position.y -= step.west;
  return position;
}
// Where the air carries `position` in `seconds`.
frame::Position Drift(frame::Position position, const Wind& wind, double seconds);

// The wind's part along `headingRadians`: positive for a headwind. Inline,
// so that where the crosswind's sine of the same angle is wanted too the
// compiler works both out in one call.
inline double HeadwindKnots(const Wind& wind, double headingRadians) {
  return wind.knots * std::cos(wind.fromRadians - headingRadians);
}

}  // namespace host::world
