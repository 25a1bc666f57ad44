#include "host/world/polar.h"

#include <algorithm>
#include <cmath>

namespace host::world {
namespace {

constexpr double kMetresPerSecondPerKmh = 1.0 / 3.6;

}  // namespace

std::optional<Polar> Polar::FromPoints(const std::array<Point, 3>& points, double stallKmh) {
  const double v1 = points[0].kmh * kMetresPerSecondPerKmh, v2 = points[1].kmh * kMetresPerSecondPerKmh,
               v3 = points[2].kmh * kMetresPerSecondPerKmh;
  const double s1 = points[0].sink, s2 = points[1].sink, s3 = points[2].sink;
  if (!(v1 < v2 && v2 < v3) || !(stallKmh > 0.0 && stallKmh < points[0].kmh)) return std::nullopt;
  // The parabola through the three points, by divided differences.
  const double d12 = (s2 - s1) / (v2 - v1), d23 = (s3 - s2) / (v3 - v2);
  const double a = (d23 - d12) / (v3 - v1);
  const double b = d12 - a * (v1 + v2);
  const double c = s1 - (a * v1 + b) * v1;
  if (!(a > 0.0) || !std::isfinite(b) || !std::isfinite(c)) return std::nullopt;
  const Polar polar(a, b, c, stallKmh * kMetresPerSecondPerKmh);
  // The least sink of the parabola itself, wherever it lies.
  const double vertex = -b / (2.0 * a);
  if (!(polar.SinkAt(std::max(vertex, 0.0)) > 0.0)) return std::nullopt;
  return polar;
}

Polar Polar::Default() { return *FromPoints({{{80.0, 0.76}, {125.0, 1.21}, {175.0, 2.75}}}, 65.0); }

double Polar::SinkInTurn(double airspeed, double bankRadians) const {
  const double n = 1.0 / std::max(std::cos(bankRadians), 0.1);  // no polar holds beyond 84°
  return std::pow(n, 1.5) * SinkAt(airspeed / std::sqrt(n));
}

double Polar::MinSinkSpeed() const { return std::max(-b_ / (2.0 * a_), stall_); }

double Polar::BestGlideSpeed() const { return std::max(std::sqrt(c_ / a_), MinSinkSpeed()); }

double Polar::SpeedToFly(double macCready, double airSink, double headwind) const {
  // Least time to cover the way and regain its height: the tangent from
  // (headwind, -(macCready + airSink)) to the polar.
  const double offset = c_ + macCready + airSink + b_ * headwind;
  const double root = headwind * headwind + offset / a_;
  const double speed = root > 0.0 ? headwind + std::sqrt(root) : MinSinkSpeed();
  return std::max(speed, MinSinkSpeed());
}

}  // namespace host::world
