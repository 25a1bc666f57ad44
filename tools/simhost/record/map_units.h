// The world's horizontal units, arc-seconds on a flat earth, and where that
// earth lies on the globe.
#pragma once

namespace simhost::record {

inline constexpr double kFeetPerNauticalMile = 6076.0;
inline constexpr double kFeetPerArcSecond = kFeetPerNauticalMile / 60.0;

// Where the flat world's origin lies on the globe, in degrees (north and
// east positive): x north counts arc-seconds of latitude, y east arc-seconds
// of longitude at the origin's latitude.
struct GlobeAnchor {
  double latitude = 0.0;  // -80 to 80: past that a degree of longitude is too short
  double longitude = 0.0;
};

}  // namespace simhost::record
