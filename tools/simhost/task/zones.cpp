/*
 * Turns a declared task into zones on the sphere and decides from two successive fixes whether one
 * is achieved. ZonesOf gathers all the centres first, because a zone's bearing comes from its
 * neighbours. Achieved hands a line to CrossedLine, which interpolates between the fixes, and
 * other kinds to Inside, which tests single fixes. No state is kept between calls.
 */
#include "tools/simhost/task/zones.h"

#include <cmath>
#include <numbers>

#include "tools/simhost/task/scored_track.h"

namespace simhost::task {
namespace {

constexpr double kMetresPerFoot = 0.3048;

// The bisector of the outer angle at a turnpoint, from the bearings to the
// points before and after it.
double OuterBisector(double toBefore, double toAfter) {
  // The sum of the two unit vectors points into the turn, so its opposite is the outer side: with
  // the legs to the south and east it is (-1, 1), and the result is -pi/4, north-west.
  const double north = std::cos(toBefore) + std::cos(toAfter);
  const double east = std::sin(toBefore) + std::sin(toAfter);
  if (std::hypot(north, east) < 1e-9) return toBefore + std::numbers::pi / 2.0;  // straight on: its left
  return std::atan2(-east, -north);
}

bool CrossedLine(const ObservationZone& zone, const Unit& last, const Unit& now) {
  const Local a = LocalOf(zone.centre, last), b = LocalOf(zone.centre, now);
  const double c = std::cos(zone.bearingRadians), s = std::sin(zone.bearingRadians);
  const double alongA = a.north * c + a.east * s, alongB = b.north * c + b.east * s;
  // Only one end includes zero, so a fix exactly on the line counts for the step that reaches it
  // and not for the one that leaves it. It also keeps the divisor below positive.
  if (!(alongA < 0.0 && alongB >= 0.0)) return false;
  const double acrossA = -a.north * s + a.east * c, acrossB = -b.north * s + b.east * c;
  // The share of the step flown at the line: from -30 m to 10 m it is 0.75.
  const double t = -alongA / (alongB - alongA);
  return std::fabs(acrossA + t * (acrossB - acrossA)) <= zone.radiusMetres;
}

}  // namespace

std::vector<Unit> CentresOf(const Task& task, const record::GlobeAnchor& anchor) {
  std::vector<Unit> centres{UnitOnGlobe(anchor, task.start.x, task.start.y)};
  for (const TaskPoint& p : task.turnpoints) centres.push_back(UnitOnGlobe(anchor, p.x, p.y));
  centres.push_back(UnitOnGlobe(anchor, task.finish.x, task.finish.y));
  return centres;
}

std::vector<ObservationZone> ZonesOf(const Task& task, const record::GlobeAnchor& anchor) {
  const std::vector<Unit> centres = CentresOf(task, anchor);
  std::vector<const TaskPoint*> points{&task.start};
  for (const TaskPoint& p : task.turnpoints) points.push_back(&p);
  points.push_back(&task.finish);
  std::vector<ObservationZone> zones;
  const std::size_t last = points.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    ObservationZone z;
    z.role = i == 0 ? ZoneRole::kStart : i == last ? ZoneRole::kFinish : ZoneRole::kTurnpoint;
    z.centre = centres[i];
    z.radiusMetres = points[i]->radiusFeet * kMetresPerFoot;
    const ZoneKind kind = points[i]->zone;
    if (z.role == ZoneRole::kTurnpoint) {
      z.kind = kind == ZoneKind::kSector ? ZoneKind::kSector : ZoneKind::kCylinder;
      z.bearingRadians = OuterBisector(Bearing(centres[i], centres[i - 1]), Bearing(centres[i], centres[i + 1]));
    } else {
      z.kind = kind == ZoneKind::kLine ? ZoneKind::kLine : ZoneKind::kCylinder;
      // The course through the line: toward the first turnpoint at the
      // start, on from the last one at the finish.
      z.bearingRadians =
          i == 0 ? Bearing(centres[0], centres[1]) : Bearing(centres[i], centres[i - 1]) + std::numbers::pi;
    }
    zones.push_back(z);
  }
  return zones;
}

bool Inside(const ObservationZone& zone, const Unit& p) {
  if (zone.kind == ZoneKind::kLine) return false;
  const double metres = Metres(zone.centre, p);
  if (metres > zone.radiusMetres) return false;
  // At the centre itself a bearing has no meaning, so a sector takes that point as inside.
  if (zone.kind == ZoneKind::kCylinder || metres == 0.0) return true;
  // The remainder brings the difference into -pi to pi: a bearing of -3.0 against a bisector of
  // 3.0 differs by 0.28, not 6.0.
  return std::fabs(std::remainder(Bearing(zone.centre, p) - zone.bearingRadians, 2.0 * std::numbers::pi)) <=
         std::numbers::pi / 4.0;
}

bool Achieved(const ObservationZone& zone, const Unit& last, const Unit& now) {
  if (zone.kind == ZoneKind::kLine) return CrossedLine(zone, last, now);
  if (zone.role == ZoneRole::kStart) return Inside(zone, last) && !Inside(zone, now);
  return Inside(zone, now);
}

}  // namespace simhost::task
