// The world's horizontal units, arc-seconds on a flat earth, and where that
// earth lies on the globe.
#pragma once

#include <optional>

namespace simhost::record {

inline constexpr double kFeetPerNauticalMile = 6076.0;
inline constexpr double kFeetPerArcSecond = kFeetPerNauticalMile / 60.0;

// Where the flat world's origin lies on the globe, in degrees (north and
// east positive), and the local time there. The flat world is laid on a
// sphere of the WGS-84 equator's radius, on which GPS tools measure
// distances, by distance: x north along a meridian, y east along each
// parallel from that meridian, so each fix's longitude comes from its own
// latitude. The meridian is the flight's own, where the map is true both
// ways; away from it the map shears (a tenth of a percent 10 km off at 40°).
struct GlobeAnchor {
  double latitude = 0.0;  // -80 to 80: past that a degree of longitude is too short
  double longitude = 0.0;
  std::optional<double> utcOffsetHours;  // local time less UTC; none: an hour each 15° of longitude
  double meridianY = 0.0;                // arc-seconds east of the origin, where the origin's parallel meets it

  double UtcOffsetHours() const;
};

inline constexpr double kGlobeRadiusMetres = 6378137.0;

}  // namespace simhost::record
