#include "host/world/geometry.h"

#include <cmath>

namespace host::world {

double HorizontalDistanceFeet(const frame::Position& a, const frame::Position& b) {
  return std::hypot(b.x - a.x, b.y - a.y) * kFeetPerArcSecond;
}

namespace {

// The squared distance and the square of the bound agree with the distance
// and the bound to a few units in the last place; beyond this share of the
// bound the squares decide as the distance would.
constexpr double kSquaredMargin = 1e-12;

// -1 when the distance is surely below `feet`, 1 when surely above, 0 when
// only the distance itself can tell (near the bound, a negative or NaN bound,
// or NaN coordinates).
int CompareSquared(const frame::Position& a, const frame::Position& b, double feet) {
  // A bound this small has squares too near the smallest numbers to trust.
  if (!(feet >= 1e-100)) return 0;
  const double north = (b.x - a.x) * kFeetPerArcSecond;
  const double east = (b.y - a.y) * kFeetPerArcSecond;
  const double squared = north * north + east * east;
  const double bound = feet * feet;
  if (squared < bound * (1.0 - kSquaredMargin)) return -1;
  if (squared > bound * (1.0 + kSquaredMargin)) return 1;
  return 0;
}

}  // namespace

bool HorizontalDistanceBelow(const frame::Position& a, const frame::Position& b, double feet) {
  const int sign = CompareSquared(a, b, feet);
  return sign != 0 ? sign < 0 : HorizontalDistanceFeet(a, b) < feet;
}

bool HorizontalDistanceAtMost(const frame::Position& a, const frame::Position& b, double feet) {
  const int sign = CompareSquared(a, b, feet);
  return sign != 0 ? sign < 0 : HorizontalDistanceFeet(a, b) <= feet;
}

bool HorizontalDistanceAbove(const frame::Position& a, const frame::Position& b, double feet) {
  const int sign = CompareSquared(a, b, feet);
  return sign != 0 ? sign > 0 : HorizontalDistanceFeet(a, b) > feet;
}

bool HorizontalDistanceAtLeast(const frame::Position& a, const frame::Position& b, double feet) {
  const int sign = CompareSquared(a, b, feet);
  return sign != 0 ? sign > 0 : HorizontalDistanceFeet(a, b) >= feet;
}

double SlantDistanceFeet(const frame::Position& a, const frame::Position& b) {
  return std::hypot(HorizontalDistanceFeet(a, b), b.altitude - a.altitude);
}

double NormalizeRadians(double radians) {
  if (!std::isfinite(radians)) return 0.0;
  const double angle = std::fmod(radians, kTwoPi);
  // A negative angle within half a step of 2π's last bit rounds up to 2π when
  // shifted; that is 0. Deciding on the unshifted value holds on the 32-bit
  // x87 unit too, where the sum is kept wider than a double until stored.
  constexpr double kHalfStepBelowTwoPi = 0x1p-51;
  if (angle < 0.0) return angle >= -kHalfStepBelowTwoPi ? 0.0 : angle + kTwoPi;
  return angle == 0.0 ? 0.0 : angle;  // also turns -0 into +0
}

frame::Position OffsetPosition(const frame::Position& from, const frame::PolarOffset& offset) {
  const double horizontalArcSeconds = offset.range * std::cos(offset.elevation) / kFeetPerArcSecond;
  return {from.x + horizontalArcSeconds * std::cos(offset.bearing),
          from.y + horizontalArcSeconds * std::sin(offset.bearing),
          from.altitude - offset.range * std::sin(offset.elevation)};
}

frame::PolarOffset PolarOffsetBetween(const frame::Position& from, const frame::Position& to) {
  const double northFeet = (to.x - from.x) * kFeetPerArcSecond;
  const double eastFeet = (to.y - from.y) * kFeetPerArcSecond;
  const double climbFeet = to.altitude - from.altitude;
  if (northFeet == 0.0 && eastFeet == 0.0 && climbFeet == 0.0) return {0.0, 0.0, 0.0};
  const double horizontalFeet = std::hypot(northFeet, eastFeet);
  return {-std::atan2(climbFeet, horizontalFeet), NormalizeRadians(std::atan2(eastFeet, northFeet)),
          std::hypot(horizontalFeet, climbFeet)};
}

frame::Position Advance(const frame::Position& from, double headingRadians, double pitchRadians, double distanceFeet) {
  return OffsetPosition(from, {pitchRadians, headingRadians, distanceFeet});
}

frame::Position Advance(const frame::Position& from, const KeptSines& heading, const KeptSines& pitch,
                        double distanceFeet) {
  const double horizontalArcSeconds = distanceFeet * pitch.Cos() / kFeetPerArcSecond;
  return {from.x + horizontalArcSeconds * heading.Cos(), from.y + horizontalArcSeconds * heading.Sin(),
          from.altitude - distanceFeet * pitch.Sin()};
}

double KnotsToFeetPerSecond(double knots) { return knots * kFeetPerNauticalMile / 3600.0; }

}  // namespace host::world
