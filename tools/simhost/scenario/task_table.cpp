/*
 * Builds a task::Task from the [task] table: a start, one to ten turnpoints and a finish, all read
 * by one point reader that is given the zone words its place allows. A second pass then walks the
 * points in task order and refuses a leg shorter than a foot. Errors leave through Fail, which
 * throws, so a caller never receives a half-checked task.
 */
#include <cmath>
#include <string>

#include "host/world/geometry.h"
#include "tools/simhost/scenario/tables.h"

namespace simhost::scenario {
namespace {

using namespace reading;

constexpr double kFeetPerMetre = 1.0 / 0.3048;
// Both limits are also written out in the messages below, so change them together.
constexpr std::size_t kMostTurnpoints = 10;
constexpr std::size_t kMostNameCharacters = 32;

// Two words may give one kind: "cylinder" at the start and "ring" at the finish both become
// kCylinder.
struct ZoneWord {
  const char* word;
  task::ZoneKind kind;
};

// Each place of the task takes its own zones: "start", "turnpoint", "finish".
task::TaskPoint ReadPoint(const Value& table, const std::string& where, std::initializer_list<ZoneWord> zones,
                          const char* expected) {
  // Comes first because it also proves the value is a table, which the lookups below rely on.
  OnlyKeys(table, where, {"name", "x", "y", "zone", "radius_m"});
  task::TaskPoint point;
  const Value& name = Need(table, "name", where);
  point.name = Text(name, where + ".name");
  if (point.name.empty() || point.name.size() > kMostNameCharacters) {
    Fail(name, where + ".name", "expected 1 to 32 characters");
  }
  point.x = NumberAt(table, "x", where, -kHuge, kHuge);
  point.y = NumberAt(table, "y", where, -kHuge, kHuge);
  const Value& zone = Need(table, "zone", where);
  const std::string& word = Text(zone, where + ".zone");
  bool known = false;
  for (const ZoneWord& z : zones) {
    if (word == z.word) {
      point.zone = z.kind;
      known = true;
    }
  }
  if (!known) Fail(zone, where + ".zone", std::string("expected ") + expected);
  // Required for a line as well. The range is checked in metres, before conversion: 500 becomes
  // about 1640.4 feet.
  point.radiusFeet = NumberAt(table, "radius_m", where, 10.0, 100000.0) * kFeetPerMetre;
  return point;
}

}  // namespace

task::Task ReadTask(const Value& table) {
  OnlyKeys(table, "task", {"start", "turnpoints", "finish"});
  task::Task t;
  t.start =
      ReadPoint(Need(table, "start", "task"), "task.start",
                {{"line", task::ZoneKind::kLine}, {"cylinder", task::ZoneKind::kCylinder}}, "\"line\" or \"cylinder\"");
  const Value& turnpoints = Need(table, "turnpoints", "task");
  int n = 0;
  // Size 0 accepts an array of any length, so the count is checked after the loop and a bad point
  // is reported first.
  for (const Value& p : Array(turnpoints, "task.turnpoints", 0)) {
    t.turnpoints.push_back(ReadPoint(p, "task.turnpoints[" + std::to_string(++n) + "]",
                                     {{"cylinder", task::ZoneKind::kCylinder}, {"sector", task::ZoneKind::kSector}},
                                     "\"cylinder\" or \"sector\""));
  }
  if (t.turnpoints.empty() || t.turnpoints.size() > kMostTurnpoints) {
    Fail(turnpoints, "task.turnpoints", "expected 1 to 10 turnpoints");
  }
  const Value& finish = Need(table, "finish", "task");
  t.finish = ReadPoint(finish, "task.finish", {{"line", task::ZoneKind::kLine}, {"ring", task::ZoneKind::kCylinder}},
                       "\"line\" or \"ring\"");
  // A leg of no length has no direction: no line across it, no sector off it.
  const task::TaskPoint* before = &t.start;
  n = 0;
  for (const task::TaskPoint& p : t.turnpoints) {
    ++n;
    // Only neighbours are compared, so a task may come back to an earlier point, such as a finish
    // on the start.
    if (std::hypot(p.x - before->x, p.y - before->y) * host::world::kFeetPerArcSecond < 1.0) {
      Fail(turnpoints.as_array()[std::size_t(n - 1)], "task.turnpoints[" + std::to_string(n) + "]",
           "lies on the point before it: a leg needs a length");
    }
    // After the loop this is the last turnpoint, from which the finish leg is measured.
    before = &p;
  }
  if (std::hypot(t.finish.x - before->x, t.finish.y - before->y) * host::world::kFeetPerArcSecond < 1.0) {
    Fail(finish, "task.finish", "lies on the last turnpoint: a leg needs a length");
  }
  return t;
}

}  // namespace simhost::scenario
