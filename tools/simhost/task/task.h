// A cross-country task as the scenario declares it: a start, turnpoints
// with their observation zones, and a finish, each a named place of the
// flat world (arc-seconds, x north, y east). Flown by the soaring pilot,
// declared in the IGC log, scored from the track by the analysis.
#pragma once

#include <string>
#include <vector>

namespace simhost::task {

enum class ZoneKind {
  kLine,      // start or finish: a line across the course, `radiusFeet` each side of the point
  kCylinder,  // any point: within `radiusFeet` of it (a finish "ring")
  kSector,    // turnpoint: the 90° sector, `radiusFeet` long, bisecting the legs' outer angle
};

struct TaskPoint {
  std::string name;
  double x = 0.0;  // arc-seconds north of the origin
  double y = 0.0;  // arc-seconds east
  ZoneKind zone = ZoneKind::kCylinder;
  double radiusFeet = 0.0;
};

struct Task {
  TaskPoint start;
  std::vector<TaskPoint> turnpoints;
  TaskPoint finish;
};

}  // namespace simhost::task
