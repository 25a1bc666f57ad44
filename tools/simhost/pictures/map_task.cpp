/*
 * Puts the flight's task on the map in two steps. CollectTask pairs each task point with its
 * observation zone and converts it to feet, giving marks in flying order; DrawTask turns those
 * marks into pixels and writes the zones, then the legs over them. The marks' order is the order
 * the legs are joined in.
 */
#include "tools/simhost/pictures/map_task.h"

#include <cmath>
#include <numbers>

#include "tools/simhost/task/zones.h"

namespace simhost::pictures {
namespace {

std::string PathPoint(const SvgPoint& p) { return SvgNumber(p.x, 1) + "," + SvgNumber(p.y, 1); }

// `pixels` from `c` at a bearing clockwise from north, on the page.
SvgPoint Toward(const SvgPoint& c, double bearing, double pixels) {
  // Page y grows downward, so north subtracts: bearing 0 goes straight up and a quarter turn goes
  // right.
  return {c.x + pixels * std::sin(bearing), c.y - pixels * std::cos(bearing)};
}

}  // namespace

std::vector<TaskMark> CollectTask(const record::FlightRecord& record, const Projection& projection) {
  std::vector<TaskMark> marks;
  if (!record.task) return marks;
  const task::Task& t = *record.task;
  // Read below with the same index as `points`, so the zones must come one for each point, in the
  // order start, turnpoints, finish.
  const std::vector<task::ObservationZone> zones = task::ZonesOf(t, record.anchor);
  std::vector<const task::TaskPoint*> points{&t.start};
  for (const task::TaskPoint& p : t.turnpoints) points.push_back(&p);
  points.push_back(&t.finish);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto at = projection.ToFeet({points[i]->x, points[i]->y, 0.0});
    // One unusable point drops the whole task, since leaving it out would join its neighbours with
    // a leg that is not in the task. The negated test also rejects a NaN radius.
    if (!at || !(std::abs(points[i]->radiusFeet) < kFarthestFeet)) return {};
    // The start holds index 0, so turnpoints number from 1: two of them give start, 1, 2, finish.
    const std::string role = i == 0 ? "start" : i + 1 == points.size() ? "finish" : std::to_string(i);
    marks.push_back({*at, role + " " + points[i]->name, zones[i].kind, points[i]->radiusFeet, zones[i].bearingRadians});
  }
  return marks;
}

void DrawTask(SvgWriter& svg, const View& view, const std::vector<TaskMark>& task) {
  if (task.empty()) return;
  svg.Open("g", {{"class", "task"}, {"stroke", kTaskColour}, {"stroke-width", 2.0}});
  for (const TaskMark& m : task) {
    const SvgPoint c = view.ToPixel(m.at);
    const double r = m.radiusFeet * view.scale;
    switch (m.zone) {
      case task::ZoneKind::kCylinder:
        svg.Empty("circle", {{"class", "task-zone"},
                             {"cx", c.x, 1},
                             {"cy", c.y, 1},
                             {"r", r, 2},
                             {"fill", kTaskColour},
                             {"fill-opacity", 0.08}});
        break;
      case task::ZoneKind::kSector: {
        const double quarter = std::numbers::pi / 4.0;
        // The edges lie 45° either side of the bearing. With the centre at (200, 200), bearing 0
        // and r = 100, they end at (129.3, 129.3) and (270.7, 129.3). The arc flags "0 0 1" take
        // the short way round, clockwise from a to b.
        const SvgPoint a = Toward(c, m.bearingRadians - quarter, r), b = Toward(c, m.bearingRadians + quarter, r);
        svg.Empty("path", {{"class", "task-zone"},
                           {"d", "M" + PathPoint(c) + "L" + PathPoint(a) + "A" + SvgNumber(r, 2) + "," +
                                     SvgNumber(r, 2) + " 0 0 1 " + PathPoint(b) + "Z"},
                           {"fill", kTaskColour},
                           {"fill-opacity", 0.08}});
        break;
      }
      case task::ZoneKind::kLine: {
        // The radius is half the line's length: it reaches r to each side, at right angles to the
        // course.
        const SvgPoint a = Toward(c, m.bearingRadians - std::numbers::pi / 2.0, r);
        const SvgPoint b = Toward(c, m.bearingRadians + std::numbers::pi / 2.0, r);
        svg.Empty("line", {{"class", "task-zone"},
                           {"x1", a.x, 1},
                           {"y1", a.y, 1},
                           {"x2", b.x, 1},
                           {"y2", b.y, 1},
                           {"stroke-width", 4.0}});
        break;
      }
    }
  }
  std::vector<SvgPoint> legs;
  for (const TaskMark& m : task) legs.push_back(view.ToPixel(m.at));
  svg.Polyline(legs, {{"class", "task-legs"}, {"stroke-dasharray", "10 6"}, {"stroke-linejoin", "round"}});
  svg.Close();
}

}  // namespace simhost::pictures
