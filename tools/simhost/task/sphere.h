// The FAI sphere, on which every task and contest distance is measured: a
// sphere of 6371 km, points on it as unit vectors, distances along great
// circles. One distance function for the task, its zones and the contest.
#pragma once

namespace simhost::task {

inline constexpr double kFaiRadiusMetres = 6371000.0;

struct Unit {
  double x = 1.0, y = 0.0, z = 0.0;  // the earth's centre to the point, length 1
};

// Latitude and longitude in degrees, north and east positive.
Unit UnitOf(double latitude, double longitude);

// The straight line through the earth between two points, as a fraction of
// the radius: a distance's monotone twin, cheap to compare.
inline double Chord(const Unit& a, const Unit& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
// Squared chord (`Chord`) to the great-circle angle, radians.
double AngleOfChord(double chord);
inline double Radians(const Unit& a, const Unit& b) { return AngleOfChord(Chord(a, b)); }
inline double Metres(const Unit& a, const Unit& b) { return kFaiRadiusMetres * Radians(a, b); }

// Where `p` lies seen from `centre`: its distance along the great circle and
// its bearing (radians clockwise from north), as metres north and east on
// the plane that keeps both (the azimuthal equidistant view). Exact for the
// distance and the bearing from the centre.
struct Local {
  double north = 0.0, east = 0.0;
};
Local LocalOf(const Unit& centre, const Unit& p);

// Bearing from `from` to `to`, radians clockwise from north, -pi to pi.
double Bearing(const Unit& from, const Unit& to);

}  // namespace simhost::task
