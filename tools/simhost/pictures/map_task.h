// The task on the map: its legs between the points' centres, and each
// point's observation zone as the scoring judges it (a cylinder, the 90°
// sector facing away from the course, a line across it), with the points
// named among the map's markers.
#pragma once

#include <string>
#include <vector>

#include "tools/simhost/pictures/colours.h"
#include "tools/simhost/pictures/map_geometry.h"
#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/record/flight_record.h"
#include "tools/simhost/task/task.h"

namespace simhost::pictures {

struct TaskMark {
  Feet at;
  std::string label;                                // "start Home", "1 North", "finish Home"
  task::ZoneKind zone = task::ZoneKind::kCylinder;  // as judged
  double radiusFeet = 0.0;
  double bearingRadians = 0.0;  // a sector's facing, a line's course
};

// None without a task, or with a point the map cannot place.
std::vector<TaskMark> CollectTask(const record::FlightRecord& record, const Projection& projection);

// The zones and the legs, beneath the tracks.
void DrawTask(SvgWriter& svg, const View& view, const std::vector<TaskMark>& task);

}  // namespace simhost::pictures
