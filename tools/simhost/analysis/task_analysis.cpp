/*
 * Scores a flight against its task and works out its contest distances. Both entry points build
 * the scored track from the record, and the task library's answers are indexes into that track,
 * turned back here into times and positions. The task is walked leg by leg: legs flown in full,
 * then the one the flight ended on, then those it did not begin. The library measures in metres,
 * which become kilometres on the way into the results.
 */
#include "tools/simhost/analysis/task_analysis.h"

#include <algorithm>

#include "tools/simhost/record/map_units.h"
#include "tools/simhost/task/achievement.h"
#include "tools/simhost/task/contest.h"
#include "tools/simhost/task/scored_track.h"
#include "tools/simhost/task/task_distance.h"
#include "tools/simhost/task/zones.h"

namespace simhost::analysis {
namespace {

constexpr double kKmPerMetre = 0.001;

double KmhOf(double km, double seconds) { return km / seconds * 3600.0; }

// The climbs that began between `from` and `to`, into the leg's figures.
void ClimbsOn(TaskLeg& leg, const std::vector<Climb>& climbs, double from, double to) {
  double gained = 0.0, climbing = 0.0;
  for (const Climb& c : climbs) {
    // The start of the range is included and its end is not, so a climb begun at the very moment
    // of a turnpoint counts on the next leg only.
    if (c.startSeconds < from || c.startSeconds >= to) continue;
    ++leg.climbs;
    // A climb that gained nothing is still counted above but stays out of the average.
    if (c.gainFeet > 0.0) gained += c.gainFeet, climbing += c.durationSeconds;
  }
  if (climbing > 0.0) {
    leg.averageClimbFpm = gained / climbing * 60.0;
    leg.averageClimbKnots = gained / climbing * 3600.0 / record::kFeetPerNauticalMile;
  }
}

ScoredPoint PointOf(const task::Fix& f) { return {f.seconds, f.latitude, f.longitude}; }

// Keeps the track's order and length, so an index found in the units is also valid in the track.
std::vector<task::Unit> UnitsOf(const std::vector<task::Fix>& track) {
  std::vector<task::Unit> units;
  units.reserve(track.size());
  for (const task::Fix& f : track) units.push_back(f.at);
  return units;
}

// `units` must be made from this same `track`, because the triangle's fixes are found in one and
// looked up in the other.
std::optional<ContestTriangle> TriangleOf(const std::vector<task::Fix>& track, const std::vector<task::Unit>& units,
                                          task::TriangleKind kind) {
  const std::optional<task::Triangle> t = task::BestTriangle(units, kind);
  if (!t) return std::nullopt;
  ContestTriangle c{
      t->metres * kKmPerMetre, t->perimeterMetres * kKmPerMetre, t->gapMetres * kKmPerMetre, {}, std::nullopt};
  for (const std::size_t i : t->fixes) c.points.push_back(PointOf(track[i]));
  if (t->atMostMetres) c.atMostKm = *t->atMostMetres * kKmPerMetre;
  return c;
}

}  // namespace

std::optional<TaskAnalysis> AnalyseTask(const record::FlightRecord& record, const std::vector<Climb>& climbs) {
  if (!record.task) return std::nullopt;
  const task::Task& t = *record.task;
  const std::vector<task::Fix> track = task::ScoredTrack(record);
  const std::vector<task::ObservationZone> zones = task::ZonesOf(t, record.anchor);
  const std::vector<double> legMetres = task::LegMetres(t, record.anchor);
  const task::Achievement achieved = task::Achieve(zones, track);

  TaskAnalysis a;
  // Start, turnpoints, finish: leg i runs from point i to point i + 1, the order in which the leg
  // lengths and the zones are indexed too. The pointers lead into the record's task.
  std::vector<const task::TaskPoint*> points{&t.start};
  for (const task::TaskPoint& p : t.turnpoints) points.push_back(&p);
  points.push_back(&t.finish);
  const std::size_t reached = achieved.fixes.size();  // zones achieved, the start first
  for (std::size_t i = 0; i < legMetres.size(); ++i) {
    TaskLeg leg{points[i]->name, points[i + 1]->name, legMetres[i] * kKmPerMetre, {}, {}, {}, 0, 0.0, 0.0};
    a.distanceKm += leg.distanceKm;
    // With two zones achieved out of four, the first leg gets both times, the second only a start,
    // and the third neither.
    if (i < reached) leg.startSeconds = track[achieved.fixes[i]].seconds;
    if (i + 1 < reached) {
      leg.endSeconds = track[achieved.fixes[i + 1]].seconds;
      // Equal times leave the speed unset rather than dividing by zero.
      if (*leg.endSeconds > *leg.startSeconds)
        leg.speedKmh = KmhOf(leg.distanceKm, *leg.endSeconds - *leg.startSeconds);
      ClimbsOn(leg, climbs, *leg.startSeconds, *leg.endSeconds);
      a.flownKm += leg.distanceKm;
    } else if (leg.startSeconds) {
      // The leg the flight ended on: the way made good toward its end.
      const task::Unit& end = zones[i + 1].centre;
      // Starting from the leg's own length keeps the way made good from going below zero. On a 50
      // km leg, coming within 20 km of the end adds 30 km, and only flying away adds nothing.
      double least = legMetres[i];
      // The search starts at the fix that achieved the leg's start, so coming close to the end
      // earlier in the flight earns nothing here.
      for (std::size_t f = achieved.fixes[i]; f < track.size(); ++f)
        least = std::min(least, task::Metres(track[f].at, end));
      a.flownKm += (legMetres[i] - least) * kKmPerMetre;
      // The range leaves out its end, so the added second lets in a climb that began at the last
      // fix.
      ClimbsOn(leg, climbs, *leg.startSeconds, track.back().seconds + 1.0);
    }
    a.legs.push_back(leg);
  }
  if (reached > 0) a.startSeconds = track[achieved.fixes[0]].seconds;
  // Leaves out the start, at index 0, and the finish, which is the last zone.
  for (std::size_t i = 1; i < reached && i + 1 < zones.size(); ++i)
    a.turnpointSeconds.push_back(track[achieved.fixes[i]].seconds);
  a.finished = achieved.Finished(zones.size());
  if (a.finished) {
    a.finishSeconds = track[achieved.fixes.back()].seconds;
    if (*a.finishSeconds > *a.startSeconds) a.speedKmh = KmhOf(a.distanceKm, *a.finishSeconds - *a.startSeconds);
  }
  return a;
}

std::optional<ContestAnalysis> AnalyseContest(const record::FlightRecord& record) {
  const std::vector<task::Fix> track = task::ScoredTrack(record);
  // With no fixes there is nothing to measure, and the result is none rather than an empty
  // analysis.
  if (track.empty()) return std::nullopt;
  const std::vector<task::Unit> units = UnitsOf(track);
  ContestAnalysis c;
  if (const std::optional<task::FreeDistance> free = task::BestFreeDistance(units)) {
    ContestRoute route{free->metres * kKmPerMetre, {}};
    for (const std::size_t i : free->fixes) route.points.push_back(PointOf(track[i]));
    c.freeDistance = route;
  }
  c.flatTriangle = TriangleOf(track, units, task::TriangleKind::kFlat);
  c.faiTriangle = TriangleOf(track, units, task::TriangleKind::kFai);
  // An FAI triangle is a flat one too: a flat search that stopped short of
  // it takes it, keeping its own bound.
  if (c.faiTriangle && (!c.flatTriangle || c.faiTriangle->distanceKm > c.flatTriangle->distanceKm)) {
    // Read before the assignment below overwrites it. The bound belongs to the flat search, so
    // when that search found no triangle there is none to keep.
    const std::optional<double> atMost = c.flatTriangle ? c.flatTriangle->atMostKm : std::nullopt;
    c.flatTriangle = c.faiTriangle;
    c.flatTriangle->atMostKm = atMost;
  }
  return c;
}

}  // namespace simhost::analysis
