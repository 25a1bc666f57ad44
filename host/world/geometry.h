// Flat-earth geometry of the world. Horizontal coordinates are arc-seconds
// (x grows to the north, y to the east); altitudes and distances are feet.
// Headings and bearings run clockwise from north in [0, 2π); pitch and
// elevation are negative nose-up.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "frame/records.h"

namespace host::world {

inline constexpr double kFeetPerArcSecond = 6076.0 / 60.0;
inline constexpr double kFeetPerNauticalMile = 6076.0;
inline constexpr double kTwoPi = 6.283185307179586;

// Distance in feet over the ground, ignoring altitude.
double HorizontalDistanceFeet(const frame::Position& a, const frame::Position& b);
// HorizontalDistanceFeet(a, b) < feet, <= feet, > feet and >= feet, decided
// as they are (NaN included), but from the squared distance, with no square
// root, unless the two are too close to tell that way.
bool HorizontalDistanceBelow(const frame::Position& a, const frame::Position& b, double feet);
bool HorizontalDistanceAtMost(const frame::Position& a, const frame::Position& b, double feet);
bool HorizontalDistanceAbove(const frame::Position& a, const frame::Position& b, double feet);
bool HorizontalDistanceAtLeast(const frame::Position& a, const frame::Position& b, double feet);
// Straight-line distance in feet, altitude difference included.
double SlantDistanceFeet(const frame::Position& a, const frame::Position& b);

// The same angle in [0, 2π); NaN and infinities give 0.
double NormalizeRadians(double radians);

// The point `offset.range` feet from `from` along `offset.bearing`, climbing at
// `offset.elevation` (negative = up).
frame::Position OffsetPosition(const frame::Position& from, const frame::PolarOffset& offset);
// The offset that leads from `from` to `to`: bearing in [0, 2π), negative
// elevation when `to` is higher, range the slant distance. Identical positions
// give {0, 0, 0}.
frame::PolarOffset PolarOffsetBetween(const frame::Position& from, const frame::Position& to);

// Moves `from` by `distanceFeet` along the heading, climbing when the pitch is
// negative.
frame::Position Advance(const frame::Position& from, double headingRadians, double pitchRadians, double distanceFeet);

// An angle's sine and cosine, kept with the angle they were worked out for:
// an object that holds its heading and pitch from frame to frame works them
// out once, and the same angle, bit for bit, gives the same values.
class KeptSines {
 public:
  void For(double radians) {
    if (std::bit_cast<std::uint64_t>(radians) == std::bit_cast<std::uint64_t>(radians_)) return;
    radians_ = radians;
    sin_ = std::sin(radians);
    cos_ = std::cos(radians);
  }
  double Sin() const { return sin_; }
  double Cos() const { return cos_; }

 private:
  double radians_ = 0.0, sin_ = 0.0, cos_ = 1.0;  // sin 0 and cos 0, exactly
};

// Advance with the heading's and the pitch's sines already worked out: the
// same arithmetic, the same position.
frame::Position Advance(const frame::Position& from, const KeptSines& heading, const KeptSines& pitch,
                        double distanceFeet);

double KnotsToFeetPerSecond(double knots);

}  // namespace host::world
