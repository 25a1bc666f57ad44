// A small flight made up in feet around a runway that runs north: a tow north
// with a climb, a release about 2000 ft above the field, a glide to a thermal
// and circles in it, the tow aircraft's way back to the field, its landing,
// roll-out and removal, and a weather change.
#pragma once

#include "tools/simhost/record/flight_record.h"

namespace simhost_test {

namespace moment {
inline constexpr double kTowStart = 10.0;
inline constexpr double kRelease = 280.0;
inline constexpr double kTugTouchdown = 557.0;
inline constexpr double kTugStopped = 587.0;
inline constexpr double kWeatherChange = 600.0;
}  // namespace moment

inline constexpr double kFieldElevation = 500.0;
inline constexpr double kThermalRadiusFeet = 1519.0;
inline constexpr double kRunwayLengthFeet = 5000.0;
// The thermal the glider circles in, in feet from the runway's first end.
inline constexpr double kThermalNorth = 33000.0;
inline constexpr double kThermalEast = 300.0;

// Frames of `frameSeconds` until `untilSeconds`; the glider circles on after
// the last moment for as long as asked.
simhost::record::FlightRecord SyntheticFlight(double frameSeconds = 0.5, double untilSeconds = 700.0);

// A task the flight sets out on: a start line it crosses gliding north, the
// thermal's cylinder it circles in, a sector and a finish line it never reaches.
simhost::task::Task SyntheticTask();

// Where a point `north` and `east` feet from the runway's first end lies.
simhost::record::MapPoint FromRunway(double north, double east, double altitude = kFieldElevation);

}  // namespace simhost_test
