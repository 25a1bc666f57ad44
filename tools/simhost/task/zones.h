// A task's observation zones on the FAI sphere, each oriented by the legs
// around it:
// - a start line: `radiusFeet` either side of the point, across the first
//   leg, crossed toward the first turnpoint; any other start zone is its
//   cylinder, left from inside;
// - a turnpoint's cylinder (reached at a fix within `radiusFeet`) or its
//   90° sector (within `radiusFeet` and 45° of the bisector of the legs'
//   outer angle; on a straight course, the bisector points left of it); a
//   line at a turnpoint counts as its cylinder;
// - a finish line: across the last leg, crossed in its direction; any other
//   finish zone is its ring, reached at a fix within it.
#pragma once

#include <vector>

#include "tools/simhost/record/map_units.h"
#include "tools/simhost/task/sphere.h"
#include "tools/simhost/task/task.h"

namespace simhost::task {

enum class ZoneRole { kStart, kTurnpoint, kFinish };

struct ObservationZone {
  ZoneRole role = ZoneRole::kTurnpoint;
  ZoneKind kind = ZoneKind::kCylinder;  // as judged: kLine only at a start or finish
  Unit centre;
  double radiusMetres = 0.0;
  // A sector's bisector, pointing away from the course; a line's course,
  // the way it is crossed. Radians clockwise from north at the centre.
  double bearingRadians = 0.0;
};

// The start, each turnpoint, the finish, in order.
std::vector<ObservationZone> ZonesOf(const Task& task, const record::GlobeAnchor& anchor);

// Within a cylinder or sector (never for a line).
bool Inside(const ObservationZone& zone, const Unit& p);
// Whether the step from `last` to `now` achieved the zone: crossed a line in
// its direction, left a start cylinder, or came to be inside a turnpoint's
// or finish's zone.
bool Achieved(const ObservationZone& zone, const Unit& last, const Unit& now);

// The task's centres, start to finish.
std::vector<Unit> CentresOf(const Task& task, const record::GlobeAnchor& anchor);

}  // namespace simhost::task
