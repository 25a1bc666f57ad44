// The soaring pilot on a task, in the host's flight model over flat ground
// at 500 ft with no lift anywhere: it starts, goes on toward its turnpoint,
// and, when the glide left is only just what a field in reach needs, lands
// out there, on its runway, and comes to rest. Told once each, and without
// allocating.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/alloc_meter.h"
#include "host/pilot/soaring_pilot.h"
#include "host/world/geometry.h"

namespace host::pilot {
namespace {

constexpr double kFieldFeet = 500.0;

Home RunwayNorth(double x, double y) { return {{x, y, kFieldFeet}, {x + 40.0, y, kFieldFeet}, kFieldFeet}; }

TEST(SoaringTask, StartsGoesOnAndLandsOutInAFieldInReachWhenNoLiftComes) {
  world::World world;
  world.terrain.SetDefaultTile({0, 0.0f, kFieldFeet});
  world.userFlight.emplace(world::Polar::Default());
  world::WorldObject& user = world.objects.User();
  user.position = {6100.0, 6000.0, 4000.0};
  user.orientation.heading = 0.0;
  user.speedKnots = 55.0;

  SoaringSettings settings;
  using Zone = CoursePoint::Zone;
  // Home at (6000, 6000); the turnpoint 15 nm north; a strip 6 nm north, one 20 nm east.
  settings.course = {{"Home", {6025.0, 6000.0, kFieldFeet}, Zone::kCylinder, 3000.0},
                     {"North", {6925.0, 6000.0, kFieldFeet}, Zone::kCylinder, 1640.0},
                     {"Home", {6025.0, 6000.0, kFieldFeet}, Zone::kCylinder, 9843.0}};
  settings.fields = {{"QGLD", RunwayNorth(6000.0, 6000.0)},
                     {"QSTRIP", RunwayNorth(6360.0, 6020.0)},
                     {"QFAR", RunwayNorth(6000.0, 7200.0)}};
  SoaringPilot pilot(world, RunwayNorth(6000.0, 6000.0), settings);

  const long allocations = meter::PluginAllocations();
  std::vector<std::string> told;
  for (double now = 0.0; now < 3600.0 && pilot.Mode() != SoaringMode::kAtRest; now += 1.0 / 60.0) {
    Instruments in;
    in.simSeconds = now;
    {
      const meter::PluginCode counted;
      pilot.Fly(in);
    }
    if (pilot.CourseNews()) told.push_back(pilot.LastCourseNews());
    if (pilot.ModeChanged()) told.push_back(pilot.LastChange());
    world.Advance(1.0 / 60.0);
  }
  EXPECT_EQ(meter::PluginAllocations(), allocations) << "Fly allocates nothing";
  ASSERT_EQ(pilot.Mode(), SoaringMode::kAtRest);
  ASSERT_NE(pilot.Outlanding(), nullptr);
  EXPECT_EQ(pilot.Outlanding()->name, "QSTRIP");
  EXPECT_EQ(pilot.NextCoursePoint(), 1u) << "started, never reached the turnpoint";
  // On the strip's runway: along it, and near its centre line.
  EXPECT_GT(user.position.x, 6360.0 - 5.0);
  EXPECT_LT(user.position.x, 6400.0 + 5.0);
  EXPECT_NEAR(user.position.y, 6020.0, 1.0);
  EXPECT_EQ(world.StateOf(user), world::kAtRest);
  int starts = 0, outlandings = 0;
  for (const std::string& line : told) {
    starts += line.find("task: at the start Home") != std::string::npos;
    outlandings += line.find("lands out (no cloud in reach): chooses QSTRIP") != std::string::npos;
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(outlandings, 1);
}

}  // namespace
}  // namespace host::pilot
