// The world's horizontal units, for drawing: arc-seconds on a flat earth.
#pragma once

namespace simhost::record {

inline constexpr double kFeetPerNauticalMile = 6076.0;
inline constexpr double kFeetPerArcSecond = kFeetPerNauticalMile / 60.0;

}  // namespace simhost::record
