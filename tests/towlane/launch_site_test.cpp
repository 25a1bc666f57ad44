// The launch site: the runway walk, the circuit points and the placed gliders.
#include "towlane/launch_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tests/support/fixed_calendar.h"
#include "tests/towlane/launch_fixture.h"

namespace {

using namespace towlane;
using towlane_road::kFieldElevation;

constexpr double kPi = std::numbers::pi;

class Site : public towlane_test::Launch {};

TEST(RunwayEnd, FirstEndWhenTheUserHeadingDiffersByMoreThanAQuarterTurn) {
  struct Case {
    double userDegrees;
    float endDegrees;
    bool first;
  };
  const Case cases[] = {
      {0, 180, true},   {0, 0, false},    {0, 90, false},  {0, 91, true},  {350, 10, false},
      {-170, 170, false},  // the user's heading may come negative
      {10, 279, true},  {10, 281, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakesFirstEnd(c.userDegrees * kPi / 180.0, c.endDegrees), c.first) << c.userDegrees << " " << c.endDegrees;
  }
}

TEST_F(Site, OneGliderStandsAtTheReferenceWithTheCircuitAroundIt) {
  Build(1);
  const LaunchState& s = State();
  // The user faces north, away from end 1 (pointing south): end 1, reciprocal north.
  EXPECT_EQ(s.runwayReference.x, 0.0);
  EXPECT_EQ(s.runwayReference.altitude, kFieldElevation);
  EXPECT_NEAR(s.runwayOrientation.heading, 0.0, 1e-6);
  EXPECT_FLOAT_EQ(s.userSize, 0.2f);

  const host::world::WorldObject& g = ObjectNamed("GLD1");
  EXPECT_EQ(g.sourceFile, "buddy_gglider0.boy");
  EXPECT_EQ(g.position.x, 0.0);
  EXPECT_EQ(g.position.y, 0.0);
  EXPECT_EQ(g.position.altitude, kFieldElevation + 4.5);
  EXPECT_EQ(g.orientation.heading, s.runwayOrientation.heading);
  EXPECT_EQ(g.labelA, "GLD1");
  EXPECT_TRUE(g.active);
  EXPECT_NEAR(s.touchdownPoint.x, 2.25, 1e-6);
  EXPECT_NEAR(s.touchdownPoint.y, 0.0, 1e-6);
  EXPECT_EQ(s.touchdownPoint.altitude, kFieldElevation);
  EXPECT_EQ(Pilot(0).objectHandle, Glider(0).objectHandle);
  EXPECT_EQ(Pilot(0).heightAboveGround, 10000.0f);
}

// The site's draws for three calendars (one before the epoch), worked out
// from the generator's recurrence, state * 214013 + 2531011 with bits 16 to
// 30 drawn: % 3 + 1 for each model variant, redrawing repeats, then % 2 for
// the circuit side. The base point stands 75 back and 25 to the west on side
// 1 (east is +y with a north runway), to the east on side 0.
TEST_F(Site, TheCalendarSeedsTheModelsAndTheCircuitSide) {
  struct Case {
    std::int64_t calendar;
    std::int32_t variants[3];
    std::int32_t side;
    double baseEast;
  };
  const Case cases[] = {
      {42, {2, 3, 1}, 1, -25.0},
      {1234567890, {3, 2, 1}, 0, 25.0},
      {-1, {3, 1, 2}, 1, -25.0},
  };
  for (const Case& c : cases) {
    Build(0);
    {
      testing_support::FixedCalendar calendar(c.calendar);
      Build(1);
    }
    const LaunchState& s = State();
    EXPECT_EQ(s.modelVariants[0], c.variants[0]) << c.calendar;
    EXPECT_EQ(s.modelVariants[1], c.variants[1]) << c.calendar;
    EXPECT_EQ(s.modelVariants[2], c.variants[2]) << c.calendar;
    EXPECT_EQ(s.circuitSide, c.side) << c.calendar;
    EXPECT_NEAR(s.basePoint.x, -75.0, 1e-5) << c.calendar;
    EXPECT_NEAR(s.basePoint.y, c.baseEast, 1e-5) << c.calendar;
  }
}

TEST_F(Site, FurtherGlidersStandBackAlongTheTurnedHeadingAndOnlyThreeGetObjects) {
  Build(4);
  const LaunchState& s = State();
  EXPECT_EQ(host_->world.objects.CreatedCount(), 3u);
  // Glider i stands i back along heading 5.0: cos 5.0 = 0.2836622 and
  // sin 5.0 = -0.9589243, so i x 0.2836622 south and i x 0.9589243 east.
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(Glider(i).position.x, -i * 0.2836622, 1e-6) << i;
    EXPECT_NEAR(Glider(i).position.y, i * 0.9589243, 1e-6) << i;
    EXPECT_NEAR(Glider(i).orientation.heading, 5.0, 1e-6) << i;
    EXPECT_EQ(Glider(i).position.altitude, kFieldElevation + 4.5) << i;
  }
  EXPECT_EQ(Glider(0).orientation.heading, s.runwayOrientation.heading);
  EXPECT_EQ(Glider(3).objectRecord, nullptr);
  EXPECT_STREQ(Glider(3).name, "GLD4");
  EXPECT_NE(host_->world.objects.FindByName("GLD3"), nullptr);
  std::int32_t v[3];
  std::copy(std::begin(s.modelVariants), std::end(s.modelVariants), v);
  std::sort(v, v + 3);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
}

TEST_F(Site, TheRunwayWalkStopsAfterTheFirstRecordOfKindFour) {
  // A second airport nearer the user: records of kinds 1, 4 and 1.
  auto runway = [](std::int32_t kind, double x) {
    return host::world::RunwayDefinition{kind,
                                         {180.0f, frame::Position{x, -3.0, kFieldElevation}},
                                         {0.0f, frame::Position{x + 30.0, -3.0, kFieldElevation}}};
  };
  host_->world.airports.Add(host::world::Airport{"NEAR", {runway(1, -1.0), runway(4, -2.0), runway(1, -4.0)}});
  Build(1);
  EXPECT_EQ(State().runwayReference.x, -2.0);
}

TEST_F(Site, TheSameCountAgainChangesNothingAndZeroRemovesAll) {
  Build(1);
  const std::uint32_t seeded = frame::PluginRandom().State();
  Build(1);
  EXPECT_EQ(frame::PluginRandom().State(), seeded);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 1u);
  Build(0);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  EXPECT_EQ(GliderTable::count, 0);
  EXPECT_EQ(Controller().pilots, nullptr);
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
}

// Without memory for either table the launch gives back both and the
// objects made for them, and stays empty: no parked glider is left to set
// the user's speed on tow every frame.
TEST_F(Site, EitherTableMissingLeavesTheLaunchEmpty) {
  for (long table : {1, 2}) {  // the gliders' allocation, then the pilots'
    SCOPED_TRACE(table == 1 ? "no glider table" : "no pilot table");
    host_->faults.Clear();
    host_->faults.Arm(host::FaultSite::kAllocateMemory, table, host::FaultMode::kOnce);
    Build(1);
    EXPECT_EQ(host_->faults.Failures(host::FaultSite::kAllocateMemory), 1);
    EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
    EXPECT_EQ(GliderTable::count, 0);
    EXPECT_EQ(Controller().pilots, nullptr);
    EXPECT_EQ(host_->memory.Outstanding(), 0u);

    User().speedKnots = 33.0;
    AsPlugin([] {
      State().attach = 1;
      TimeSlice(1.0f / 30.0f);
    });
    EXPECT_EQ(User().speedKnots, 33.0);
    EXPECT_EQ(host_->world.objects.CreatedCount(), 0u) << "built again with the same count";
    Build(0);
    AsPlugin([] { State().attach = 0; });
  }
}

// With no airport near, the last runway reference and heading stand, and the
// glider is placed there.
TEST_F(Site, NoAirportKeepsTheLastReference) {
  User().position.x = 1e6;  // far beyond every airport
  State().runwayReference = {12.5, -3.25, 777.0};
  State().runwayOrientation = {0.0, 1.25, 0.0};
  Build(1);
  EXPECT_EQ(State().runwayReference.x, 12.5);
  EXPECT_EQ(State().runwayReference.y, -3.25);
  EXPECT_EQ(State().runwayReference.altitude, 777.0);
  EXPECT_EQ(State().runwayOrientation.heading, 1.25);
  EXPECT_EQ(Glider(0).position.x, 12.5);
  EXPECT_EQ(Glider(0).position.y, -3.25);
  EXPECT_EQ(Glider(0).position.altitude, 777.0 + 4.5);
}

}  // namespace
