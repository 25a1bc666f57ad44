#include "tools/simhost/task/sphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simhost::task {

Unit UnitOf(double latitude, double longitude) {
  const double phi = latitude * std::numbers::pi / 180.0;
  const double lambda = longitude * std::numbers::pi / 180.0;
  return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

double AngleOfChord(double chord) { return 2.0 * std::asin(std::min(1.0, std::sqrt(chord) / 2.0)); }

double Bearing(const Unit& from, const Unit& to) {
  // East and north at `from`, in its tangent plane; the anchor keeps the
  // world away from the poles, where they would not be defined.
  const double h = std::hypot(from.x, from.y);
  const double east = (-to.x * from.y + to.y * from.x) / h;
  const double north = -from.z * (to.x * from.x + to.y * from.y) / h + to.z * h;
  return std::atan2(east, north);
}

Local LocalOf(const Unit& centre, const Unit& p) {
  const double metres = Metres(centre, p);
  if (metres == 0.0) return {};
  const double bearing = Bearing(centre, p);
  return {metres * std::cos(bearing), metres * std::sin(bearing)};
}

}  // namespace simhost::task
