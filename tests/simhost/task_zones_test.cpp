// A task's observation zones judged on the globe, as tables: which fixes a
// cylinder and a sector hold, which way a sector faces at a few angles
// between its legs, which steps cross a start or finish line and which do
// not; then a made-up flight around a task, restarts and a missed sector.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/simhost/analysis/task_analysis.h"
#include "tools/simhost/record/map_units.h"
#include "tools/simhost/task/achievement.h"
#include "tools/simhost/task/scored_track.h"
#include "tools/simhost/task/zones.h"

namespace simhost::task {
namespace {

constexpr double kMetresPerArcSecond = record::kFeetPerArcSecond * 0.3048;
constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kZoneDegree = std::numbers::pi / 180.0;

const record::GlobeAnchor kAnchor{45.0, 7.0, std::nullopt, 0.0};

// A place `north` and `east` metres from the origin of the flat world.
TaskPoint At(double north, double east, ZoneKind zone = ZoneKind::kCylinder, double radiusMetres = 500.0) {
  return {"P", north / kMetresPerArcSecond, east / kMetresPerArcSecond, zone, radiusMetres * kFeetPerMetre};
}
Unit Globe(double north, double east) {
  return UnitOnGlobe(kAnchor, north / kMetresPerArcSecond, east / kMetresPerArcSecond);
}

// Metres from the origin at a bearing, degrees.
Unit Toward(double degrees, double metres) {
  return Globe(metres * std::cos(degrees * kZoneDegree), metres * std::sin(degrees * kZoneDegree));
}

TEST(TaskZones, SectorFacesAwayFromTheCourseBisectingItsOuterAngle) {
  struct Case {
    const char* what;
    double fromDegrees, toDegrees;  // where the points before and after lie
    double facingDegrees;
  };
  const Case cases[] = {
      {"a right angle, in from the south, on to the east", 180.0, 90.0, 315.0},
      {"an out and return, from the south and back", 180.0, 180.0, 0.0},
      {"a sharp turn, in from the west, on to the south-east", 270.0, 135.0, 22.5},
      {"straight on, south to north: its left", 180.0, 0.0, 270.0},
      {"a gentle turn, from the north, on to the south-west", 0.0, 200.0, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto leg = [](double degrees) {
      return At(20000.0 * std::cos(degrees * kZoneDegree), 20000.0 * std::sin(degrees * kZoneDegree));
    };
    const Task task{leg(c.fromDegrees), {At(0.0, 0.0, ZoneKind::kSector, 1000.0)}, leg(c.toDegrees)};
    const ObservationZone sector = ZonesOf(task, kAnchor)[1];
    EXPECT_EQ(sector.kind, ZoneKind::kSector);
    EXPECT_NEAR(std::remainder(sector.bearingRadians / kZoneDegree - c.facingDegrees, 360.0), 0.0, 0.2);
    // Within 45° of its facing and its radius, and nowhere else.
    EXPECT_TRUE(Inside(sector, Toward(c.facingDegrees + 44.0, 990.0)));
    EXPECT_TRUE(Inside(sector, Toward(c.facingDegrees - 44.0, 990.0)));
    EXPECT_FALSE(Inside(sector, Toward(c.facingDegrees + 46.0, 500.0)));
    EXPECT_FALSE(Inside(sector, Toward(c.facingDegrees, 1010.0)));
    EXPECT_FALSE(Inside(sector, Toward(c.facingDegrees + 180.0, 100.0)));
  }
}

TEST(TaskZones, CylinderHoldsWhatLiesWithinItsRadius) {
  const Task task{At(-20000.0, 0.0), {At(0.0, 0.0, ZoneKind::kCylinder, 500.0)}, At(0.0, 20000.0)};
  const ObservationZone cylinder = ZonesOf(task, kAnchor)[1];
  struct Case {
    double degrees, metres;
    bool inside;
  };
  const Case cases[] = {{0.0, 0.0, true},     {0.0, 499.0, true},   {135.0, 499.0, true},
                        {270.0, 499.0, true}, {45.0, 501.0, false}, {200.0, 2000.0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Inside(cylinder, Toward(c.degrees, c.metres)), c.inside) << c.degrees << "° " << c.metres << " m";
    EXPECT_EQ(Achieved(cylinder, Toward(0.0, 5000.0), Toward(c.degrees, c.metres)), c.inside);
  }
}

TEST(TaskZones, LinesCountOnlyWhenCrossedTheWayTheCourseGoes) {
  // A start 1 km either side across a course to the north; a finish at the
  // end of a last leg flown north; a start cylinder left and entered.
  const Task north{At(0.0, 0.0, ZoneKind::kLine, 1000.0), {At(20000.0, 0.0)}, At(0.0, 0.0, ZoneKind::kLine, 1000.0)};
  const std::vector<ObservationZone> zones = ZonesOf(north, kAnchor);
  const ObservationZone& start = zones[0];
  const Task home{At(-20000.0, 0.0), {}, At(0.0, 0.0, ZoneKind::kLine, 1000.0)};
  const ObservationZone finish = ZonesOf(home, kAnchor)[1];
  const Task cylinderStart{At(0.0, 0.0, ZoneKind::kCylinder, 1000.0), {At(20000.0, 0.0)}, At(0.0, 0.0)};
  const ObservationZone leave = ZonesOf(cylinderStart, kAnchor)[0];
  struct Case {
    const char* what;
    const ObservationZone* zone;
    double fromNorth, fromEast, toNorth, toEast;
    bool achieved;
  };
  const Case cases[] = {
      {"start crossed northward, mid-line", &start, -30.0, 0.0, 30.0, 0.0, true},
      {"start crossed northward near its east end", &start, -30.0, 950.0, 30.0, 980.0, true},
      {"start crossed southward", &start, 30.0, 0.0, -30.0, 0.0, false},
      {"start passed beyond its west end", &start, -30.0, -1050.0, 30.0, -1050.0, false},
      {"start approached, not reached", &start, -60.0, 0.0, -1.0, 0.0, false},
      {"start crossed on a slant", &start, -30.0, -30.0, 30.0, 30.0, true},
      {"finish crossed northward", &finish, -30.0, 0.0, 30.0, 0.0, true},
      {"finish crossed southward", &finish, 30.0, 0.0, -30.0, 0.0, false},
      {"finish passed beyond its end", &finish, -30.0, 1100.0, 30.0, 1100.0, false},
      {"start cylinder left", &leave, 0.0, 990.0, 0.0, 1010.0, true},
      {"start cylinder entered", &leave, 0.0, 1010.0, 0.0, 990.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Achieved(*c.zone, Globe(c.fromNorth, c.fromEast), Globe(c.toNorth, c.toEast)), c.achieved) << c.what;
  }
}

// A record of a free flight at 1 Hz through `corners`, `metresPerSecond`
// along straight lines, released at 0 s.
record::FlightRecord FlownThrough(const std::vector<std::array<double, 2>>& corners, double metresPerSecond) {
  record::FlightRecord r;
  r.anchor = kAnchor;
  r.release = record::Moment{0.0, {}};
  double t = 0.0;
  const auto add = [&](double north, double east) {
    record::FrameSample s;
    s.simSeconds = t;
    s.user.present = true;
    s.user.position = {north / kMetresPerArcSecond, east / kMetresPerArcSecond, 3000.0};
    r.samples.push_back(s);
    t += 1.0;
  };
  for (std::size_t k = 1; k < corners.size(); ++k) {
    const double dn = corners[k][0] - corners[k - 1][0], de = corners[k][1] - corners[k - 1][1];
    const int steps = static_cast<int>(std::ceil(std::hypot(dn, de) / metresPerSecond));
    for (int s = 0; s < steps; ++s) add(corners[k - 1][0] + dn * s / steps, corners[k - 1][1] + de * s / steps);
  }
  add(corners.back()[0], corners.back()[1]);
  r.flownSeconds = t - 1.0;
  return r;
}

TEST(TaskAchievement, TakesTheLastStartAndEachZoneAtItsFirstFix) {
  // Start line at home across a course north; a sector 20 km north; a
  // cylinder 20 km east of it; the finish ring at home.
  Task task{At(0.0, 0.0, ZoneKind::kLine, 1000.0),
            {At(20000.0, 0.0, ZoneKind::kSector, 1000.0), At(20000.0, 20000.0, ZoneKind::kCylinder, 500.0)},
            At(0.0, 0.0, ZoneKind::kCylinder, 1000.0)};
  task.start.name = "Home";
  task.turnpoints[0].name = "North";
  task.turnpoints[1].name = "East";
  task.finish.name = "Home";
  // Across the start at 100 s, back behind it, across again at 500 s, then
  // round the task at 20 m/s; a second or so is lost to rounding each leg.
  record::FlightRecord r =
      FlownThrough({{-2000, 0}, {2000, 0}, {-2000, 0}, {0, 0}, {20300, -300}, {20000, 20000}, {0, 0}}, 20.0);
  r.task = task;
  const std::vector<Fix> track = ScoredTrack(r);
  const Achievement a = Achieve(ZonesOf(task, kAnchor), track);
  ASSERT_TRUE(a.Finished(4));
  EXPECT_NEAR(track[a.fixes[0]].seconds, 500.0, 1.0) << "the second crossing";
  // The sector faces north-west: entered where the track passes north of
  // the point, 300 m before its corner.
  const double toNorth = 500.0 + std::hypot(20300.0, 300.0) / 20.0;
  EXPECT_NEAR(track[a.fixes[1]].seconds, toNorth - 300.0 / 20.0, 2.0);
  const double toEast = toNorth + std::hypot(20000.0 - 20300.0, 20000.0 + 300.0) / 20.0;
  EXPECT_NEAR(track[a.fixes[2]].seconds, toEast - 500.0 / 20.0, 3.0);
  const double home = toEast + std::hypot(20000.0, 20000.0) / 20.0;
  EXPECT_NEAR(track[a.fixes[3]].seconds, home - 1000.0 / 20.0, 4.0);

  const std::optional<analysis::TaskAnalysis> scored = analysis::AnalyseTask(r, {});
  ASSERT_TRUE(scored && scored->finished && scored->speedKmh);
  // 20 + 20 + 28.3 km on the FAI sphere, a little under the flat world's.
  EXPECT_NEAR(scored->distanceKm, 20.0 + 20.0 + std::hypot(20.0, 20.0), 0.15);
  EXPECT_NEAR(*scored->speedKmh, scored->distanceKm / (*scored->finishSeconds - *scored->startSeconds) * 3600.0, 1e-9);
  EXPECT_EQ(scored->turnpointSeconds.size(), 2u);
  EXPECT_EQ(scored->legs[0].from, "Home");
  EXPECT_EQ(scored->legs[2].to, "Home");
  EXPECT_DOUBLE_EQ(scored->flownKm, scored->distanceKm);
}

TEST(TaskAchievement, MissingASectorLeavesTheTaskUnfinishedWithTheWayMadeGood) {
  const Task task{At(0.0, 0.0, ZoneKind::kLine, 1000.0),
                  {At(20000.0, 0.0, ZoneKind::kSector, 1000.0)},
                  At(0.0, 0.0, ZoneKind::kCylinder, 1000.0)};
  // Round the point on its inner side: the sector faces north, away from home.
  record::FlightRecord r = FlownThrough({{-1000, 0}, {19500, -200}, {0, 0}}, 25.0);
  r.task = task;
  const std::optional<analysis::TaskAnalysis> scored = analysis::AnalyseTask(r, {});
  ASSERT_TRUE(scored && scored->startSeconds);
  EXPECT_FALSE(scored->finished);
  EXPECT_TRUE(scored->turnpointSeconds.empty());
  EXPECT_FALSE(scored->speedKmh);
  // 20 km to the point, flown to 500 m short of it (the track's nearest).
  EXPECT_NEAR(scored->flownKm, 20.0 - std::hypot(500.0, 200.0) / 1000.0, 0.05);
}

}  // namespace
}  // namespace simhost::task
