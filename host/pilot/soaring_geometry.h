// Small geometry for the soaring pilot: feet north and east between world
// positions, bearings and heading errors, and its unit conversions.
#pragma once

#include <cmath>
#include <limits>

#include "frame/records.h"
#include "host/world/geometry.h"
#include "host/world/polar.h"

namespace host::pilot::soaring {

using world::kFeetPerArcSecond;
using world::kMetresPerFoot;
using world::kMetresPerSecondPerKnot;

inline constexpr double kPi = world::kTwoPi / 2.0;
inline constexpr double kRadiansPerDegree = kPi / 180.0;
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kFpmPerMetrePerSecond = 60.0 / kMetresPerFoot;

// Feet north and east.
struct Vec {
  double n = 0, e = 0;
};
inline Vec operator-(Vec a, Vec b) { return {a.n - b.n, a.e - b.e}; }
inline Vec operator*(double k, Vec a) { return {k * a.n, k * a.e}; }
inline double Dot(Vec a, Vec b) { return a.n * b.n + a.e * b.e; }
inline double Length(Vec a) { return std::hypot(a.n, a.e); }
inline Vec Along(double bearing) { return {std::cos(bearing), std::sin(bearing)}; }
inline double BearingOf(Vec a) { return world::NormalizeRadians(std::atan2(a.e, a.n)); }

inline Vec FeetBetween(const frame::Position& from, const frame::Position& to) {
  return {(to.x - from.x) * kFeetPerArcSecond, (to.y - from.y) * kFeetPerArcSecond};
}
inline frame::Position Moved(frame::Position p, Vec feet) {
  p.x += feet.n / kFeetPerArcSecond;
  p.y += feet.e / kFeetPerArcSecond;
  return p;
}

// The shorter way from `heading` to `target`, in (-pi, pi]; positive clockwise.
inline double HeadingError(double heading, double target) {
  const double error = std::remainder(target - heading, world::kTwoPi);
  return error == -kPi ? kPi : error;
}

inline double KnotsToMetresPerSecond(double knots) { return knots * kMetresPerSecondPerKnot; }

}  // namespace host::pilot::soaring
