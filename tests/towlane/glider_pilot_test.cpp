// The pilot's turn geometry and its choice of manoeuvre.
#include "towlane/glider_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tests/support/fixed_calendar.h"
#include "tests/towlane/launch_fixture.h"

namespace {

using namespace towlane;
using towlane_road::kFieldElevation;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

// The calendar the site in these tests is seeded from: its draws give circuit
// side 1, so the base point lies west of the runway.
constexpr std::int64_t kCalendar = 42;

class GliderPilot : public towlane_test::Launch {
 protected:
  GliderPilot() { Build(1); }
  testing_support::FixedCalendar calendar_{kCalendar};  // in place before Build
  // Puts GLD1 in the air at `x`, `aboveField` over the field, heading north.
  void Airborne(double x, double aboveField) {
    host::world::WorldObject& g = ObjectNamed("GLD1");
    g.position = {x, 0.0, kFieldElevation + aboveField};
    g.orientation = {0.0, 0.0, 0.0};
    Glider(0).orientation = g.orientation;
  }
};

TEST_F(GliderPilot, WithinHeadingWrapsBelowTheTolerance) {
  struct Case {
    double heading, target;
    bool within;
  };
  const double tol = kHeadingTolerance;
  const Case cases[] = {
      {1.0, 1.0, true},          {1.0 + tol * 0.9, 1.0, true}, {1.0 + tol, 1.0, false},
      {1.0 - tol * 1.1, 1.0, false},
      {0.05, 0.05, true},                  // target below the tolerance
      {2 * kPi - 0.05, 0.05, true},        // just below 2 pi counts as inside
      {2 * kPi - 0.2, 0.05, false},        // beyond the tolerance on the far side of north
      {0.05 + tol * 1.1, 0.05, false},
      {3.0, tol, false},  // a target at the tolerance itself takes the plain window
      {0.1, tol, true},
  };
  AsPlugin([&] {
    for (const Case& c : cases) {
      EXPECT_EQ(WithinHeading(c.heading, c.target, tol), c.within ? 1 : 0) << c.heading << " vs " << c.target;
    }
  });
}

TEST_F(GliderPilot, TurnDirectionIncreasesOnlyUpToAQuarterTurnAbove) {
  struct Case {
    double current, target;
    int turn;
  };
  const Case cases[] = {
      {1.0, 1.0 + kPi / 2 - 0.01, 0}, {1.0, 1.0 + kPi / 2 + 0.01, 1}, {1.0, 0.5, 1},
      {1.0, 1.0, 1},                  {6.2, 0.1, 1},  // the long way round through nearly a full circle
      {-0.1, 6.2, 0},                 // the host's heading is normalised first
      {0.0, kPi / 2, 0},              // a quarter turn above exactly still increases
      {0.0, kPi / 2 + 1e-9, 1},
  };
  for (const Case& c : cases) {
    ObjectNamed("GLD1").orientation.heading = c.current;
    AsPlugin([&] { EXPECT_EQ(TurnDirection(Glider(0), c.target), c.turn) << c.current << " to " << c.target; });
  }
}

TEST_F(GliderPilot, TurnRollsInTurnsAndRollsOutToTheTarget) {
  AsPlugin([&] {
    GliderRecord& g = Glider(0);
    PilotRecord& p = Pilot(0);
    g.orientation.heading = 1.0;
    g.orientation.bank = 0.0;
    // Decreasing heading toward 0.2: bank grows by 0.02 a frame.
    EXPECT_EQ(TurnTowards(p, 0.2, 1), 0);
    EXPECT_DOUBLE_EQ(g.orientation.heading, 1.0 - 0.004);
    EXPECT_DOUBLE_EQ(g.orientation.bank, 0.02);
    EXPECT_EQ(TurnTowards(p, 0.2, 1), 0);
    EXPECT_DOUBLE_EQ(g.orientation.heading, 1.0 - 0.004 - (0.02 / 200 + 0.004));
    int frames = 2;
    double maxBank = 0.0;
    while (TurnTowards(p, 0.2, 1) == 0 && frames < 10000) {
      maxBank = std::max(maxBank, g.orientation.bank);
      ++frames;
    }
    EXPECT_NEAR(maxBank, kBankLimit, 0.021);
    EXPECT_EQ(g.orientation.heading, 0.2);
    EXPECT_EQ(g.orientation.bank, 0.0);
    EXPECT_EQ(p.rollInAllowed, 1);

    // Increasing heading across north: the heading wraps and the bank is negative.
    g.orientation.heading = 6.1;
    EXPECT_EQ(TurnTowards(p, 0.5, 0), 0);
    EXPECT_LT(g.orientation.bank, 0.0);
    while (TurnTowards(p, 0.5, 0) == 0) EXPECT_LT(g.orientation.heading, 2 * kPi);
    EXPECT_EQ(g.orientation.heading, 0.5);

    // Within 10 degrees and wings level: the heading snaps at once.
    g.orientation.heading = 1.0;
    EXPECT_EQ(TurnTowards(p, 1.0 + 5 * kDegree, 0), 1);
    EXPECT_EQ(g.orientation.heading, 1.0 + 5 * kDegree);
  });
}

// One frame of a turn from a given heading and bank, around the 2.5-degree
// roll-out and the 45-degree bank limit.
TEST_F(GliderPilot, OneFrameOfATurnByBank) {
  struct Case {
    const char* what;
    double heading, target, bank;
    int turn, rollIn;
    int done;
    double headingAfter, bankAfter;
    int rollInAfter;
  };
  const double rollOut = kRollOutBank;
  const double limit = kBankLimit;
  const Case cases[] = {
      {"decreasing, inside, at 2.5 degrees: snaps", 0.25, 0.2, rollOut, 1, 1, 1, 0.2, 0.0, 1},
      {"decreasing, inside, 0.05 of bank: rolls out", 0.25, 0.2, 0.05, 1, 1, 0, 0.25 - 0.00425, 0.03, 0},
      {"decreasing, outside, rolling out: keeps turning", 1.0, 0.2, 0.1, 1, 0, 0, 1.0 - 0.0045, 0.08, 0},
      {"decreasing, outside, rolled out: snaps", 1.0, 0.2, 0.01, 1, 0, 1, 0.2, 0.0, 1},
      {"decreasing, at the bank limit: no more bank", 1.0, 0.2, limit, 1, 1, 0, 1.0 - (limit / 200 + 0.004), limit, 1},
      {"increasing, inside, at 2.5 degrees: snaps", 0.15, 0.2, -rollOut, 0, 1, 1, 0.2, 0.0, 1},
      {"increasing, inside, 0.06 of bank: rolls out", 0.15, 0.2, -0.06, 0, 1, 0, 0.15 + 0.0043, -0.04, 0},
      {"increasing, at the bank limit: no more bank", 1.0, 2.0, -limit, 0, 1, 0, 1.0 + (0.004 + limit / 200), -limit, 1},
  };
  AsPlugin([&] {
    for (const Case& c : cases) {
      GliderRecord& g = Glider(0);
      PilotRecord& p = Pilot(0);
      g.orientation.heading = c.heading;
      g.orientation.bank = c.bank;
      p.rollInAllowed = static_cast<std::uint8_t>(c.rollIn);
      EXPECT_EQ(TurnTowards(p, c.target, c.turn), c.done) << c.what;
      EXPECT_NEAR(g.orientation.heading, c.headingAfter, 1e-12) << c.what;
      EXPECT_NEAR(g.orientation.bank, c.bankAfter, 1e-12) << c.what;
      EXPECT_EQ(p.rollInAllowed, c.rollInAfter) << c.what;
    }
  });
}

// Deviations of tow legs 1 to 20 in whole degrees, for three calendars (one
// before the epoch). Worked out from the generator's recurrence, state *
// 214013 + 2531011 with bits 16 to 30 drawn: the site's set-up draws the
// three model variants (redrawing repeats) and the circuit side, then legs 2
// to 15 take one draw each, % 5, added on legs 2 to 5 and taken off on 6 to 15.
TEST_F(GliderPilot, TowLegsFollowTheUserHeadingWithSeededDeviations) {
  struct Case {
    std::int64_t calendar;
    int degrees[20];
  };
  const Case cases[] = {
      {42, {0, 1, 4, 4, 4, -4, 0, -1, -4, -1, 0, -3, -2, -1, -1, 0, 0, 0, 0, 0}},
      {1234567890, {0, 0, 1, 1, 4, -1, -4, -1, -3, -3, -1, -4, 0, 0, -1, 0, 0, 0, 0, 0}},
      {-1, {0, 0, 1, 2, 1, -1, -1, -3, -3, -1, 0, 0, -1, -3, 0, 0, 0, 0, 0, 0}},
  };
  const double u = 0.8;
  for (const Case& c : cases) {
    Build(0);
    {
      testing_support::FixedCalendar calendar(c.calendar);
      Build(1);
    }
    Airborne(20.0, 300.0);
    Glider(0).onTow = 1;
    AsPlugin([&] {
      State().userOrientation.heading = u;
      State().towStep = 0;  // kept between tows; these legs start a first tow
      for (int leg = 0; leg < 20; ++leg) {
        ChooseManoeuvre(Pilot(0), 1);
        EXPECT_NEAR((Pilot(0).targetHeading - u) / kDegree, c.degrees[leg], 1e-9) << c.calendar << " leg " << leg + 1;
        EXPECT_EQ(Pilot(0).hold, leg == 0 ? 60.0f : 120.0f) << leg + 1;
        EXPECT_FLOAT_EQ(Glider(0).targetPitch, -0.0765f);
      }
      EXPECT_EQ(State().towStep, 20);
    });
  }
}

// Glider 0 released: at 1200 above the field or more it flies back toward
// the touchdown point; below, the circuit. The field is at 500.
TEST_F(GliderPilot, AReleasedGliderReturnsHighAndFliesTheCircuitLow) {
  // From 200 arc-seconds north: the touchdown point lies due south, 197.75
  // arc-seconds (20025 ft) away.
  const double returnHeading = kPi + 0.17444;
  const double returnPitch = 0.0299060;  // atan(1500 / 20025.33) / 2.5
  // The base point (side 1) lies 275 south and 25 west of that point.
  const double baseHeading = 3.2322525;  // pi + atan(25 / 275)
  const double basePitch = 0.0106922;    // atan(299 / (hypot(275, 25) x 101.27)), from 1699
  struct Case {
    double aboveField;
    double heading;
    float followRadius;
  };
  const Case cases[] = {
      {1500.0, returnHeading, 750.0f},
      {1200.0, returnHeading, 750.0f},
      {1199.0, baseHeading, 20.0f},
  };
  AsPlugin([&] {
    LaunchState& s = State();
    ASSERT_EQ(s.circuitSide, 1);
    for (const Case& c : cases) {
      s.followRadius[0] = 750.0f;
      s.basePoint.altitude = 0.0;
      Airborne(200.0, c.aboveField);
      ChooseManoeuvre(Pilot(0), 0);
      EXPECT_NEAR(Pilot(0).targetHeading, c.heading, 1e-6) << c.aboveField;
      EXPECT_EQ(Pilot(0).hold, 10.0f) << c.aboveField;
      EXPECT_EQ(s.followRadius[0], c.followRadius) << c.aboveField;
      if (c.followRadius == 20.0f) {
        EXPECT_EQ(s.basePoint.altitude, kFieldElevation + 900.0) << c.aboveField;
        EXPECT_EQ(Pilot(0).turn, 1) << c.aboveField;  // the circuit side
      }
      EXPECT_EQ(Glider(0).onFinal, 0) << c.aboveField;
    }
    Airborne(200.0, 1500.0);
    ChooseManoeuvre(Pilot(0), 0);
    EXPECT_NEAR(Glider(0).targetPitch, returnPitch, 1e-6);  // nose down toward the lower point
    Airborne(200.0, 1199.0);
    ChooseManoeuvre(Pilot(0), 0);
    EXPECT_NEAR(Glider(0).targetPitch, basePitch, 1e-6);
  });
}

// The base leg turns into the final within 750 of the base point, measured
// through the air to the base point 900 above the field.
TEST_F(GliderPilot, TheFinalBeginsWithin750OfTheBasePoint) {
  struct Case {
    const char* what;
    double northFeet, belowFeet;
    bool final;
  };
  const Case cases[] = {
      {"749 north", 749.0, 0.0, true},
      {"750 north", 750.0, 0.0, false},
      {"600 north and 500 below: 781 away", 600.0, 500.0, false},
  };
  AsPlugin([&] {
    LaunchState& s = State();
    s.basePoint.altitude = kFieldElevation + 900.0;
    for (const Case& c : cases) {
      Glider(0).onFinal = 0;
      host::world::WorldObject& g = ObjectNamed("GLD1");
      g.position = {s.basePoint.x + c.northFeet / host::world::kFeetPerArcSecond, s.basePoint.y,
                    s.basePoint.altitude - c.belowFeet};
      ChooseManoeuvre(Pilot(0), 0);
      EXPECT_EQ(Glider(0).onFinal, c.final ? 1 : 0) << c.what;
      EXPECT_EQ(Pilot(0).hold, c.final ? 5.0f : 10.0f) << c.what;
      EXPECT_EQ(Pilot(0).turn, 1) << c.what;
    }

    // From 749 north of the base point to the touchdown point: bearing and
    // elevation worked out with atan2 over the feet north, east and up.
    ObjectNamed("GLD1").position = {s.basePoint.x + 749.0 / host::world::kFeetPerArcSecond, s.basePoint.y,
                                    s.basePoint.altitude};
    Glider(0).onFinal = 0;
    ChooseManoeuvre(Pilot(0), 0);
    EXPECT_NEAR(Pilot(0).targetHeading, 0.3436873, 1e-6);
    EXPECT_NEAR(Glider(0).targetPitch, 0.1192205, 1e-6);

    // Once on final it stays there, however far away.
    ObjectNamed("GLD1").position.x -= 60.0;
    ChooseManoeuvre(Pilot(0), 0);
    EXPECT_EQ(Glider(0).onFinal, 1);
    EXPECT_EQ(Pilot(0).hold, 5.0f);
  });
}

// Gliders 1 and 2 keep within their follow radius (750) of "GLD1" and
// "GLD2": inside it they fly away from the glider ahead, outside it they join
// glider 0, below 1200 above the field they fly the circuit. All stand on one
// line west to east, level with each other.
TEST_F(GliderPilot, FollowersSeparateInsideTheirRadiusAndJoinOutsideIt) {
  Build(0);
  {
    testing_support::FixedCalendar calendar(kCalendar);
    Build(3);
  }
  struct Case {
    const char* what;
    int index;
    double feetFromAhead, aboveField;
    bool circuit;
    double heading;  // away from the glider ahead, or toward glider 0
    float hold;      // drawn: the draws that follow the site's, % 10 + 1
    float followRadius;
  };
  constexpr double kEast = kPi / 2, kWest = 3 * kPi / 2;
  const Case cases[] = {
      {"glider 1 at 749", 1, 749.0, 1500.0, false, kEast, 7.0f, 750.0f},
      {"glider 1 at 750", 1, 750.0, 1500.0, false, kWest, 5.0f, 750.0f},
      {"glider 1 at 750, low", 1, 750.0, 1199.0, true, 0.0, 10.0f, 20.0f},
      {"glider 2 at 749 of GLD2", 2, 749.0, 1500.0, false, kEast, 10.0f, 750.0f},
      {"glider 2 at 750 of GLD2, low", 2, 750.0, 1199.0, true, 0.0, 10.0f, 750.0f},
  };
  for (const Case& c : cases) {
    LaunchState& s = State();
    s.followRadius[0] = s.followRadius[1] = 750.0f;
    s.basePoint.altitude = 0.0;
    const double altitude = kFieldElevation + c.aboveField;
    const double step = c.feetFromAhead / host::world::kFeetPerArcSecond;
    // Glider 2's leader stands 20 arc-seconds east of GLD1.
    const double aheadEast = c.index == 2 ? 20.0 : 0.0;
    ObjectNamed("GLD1").position = {200.0, 0.0, altitude};
    ObjectNamed("GLD2").position = {200.0, c.index == 2 ? aheadEast : step, altitude};
    ObjectNamed("GLD3").position = {200.0, c.index == 2 ? aheadEast + step : 40.0, altitude};
    AsPlugin([&] {
      ChooseManoeuvre(Pilot(c.index), 0);
      if (c.circuit) {
        EXPECT_EQ(s.basePoint.altitude, kFieldElevation + 900.0) << c.what;
        EXPECT_EQ(Pilot(c.index).turn, 1) << c.what;  // the circuit side
      } else {
        EXPECT_NEAR(Pilot(c.index).targetHeading, c.heading, 1e-9) << c.what;
      }
      EXPECT_EQ(Pilot(c.index).hold, c.hold) << c.what;
      EXPECT_EQ(s.followRadius[1], c.followRadius) << c.what;
      EXPECT_EQ(s.followRadius[0], 750.0f) << c.what;
    });
  }
}

TEST_F(GliderPilot, HoldsAReachedHeadingThenChoosesAgain) {
  Airborne(20.0, 300.0);
  Glider(0).onTow = 1;
  AsPlugin([&] {
    State().userOrientation.heading = 0.05;  // within 10 degrees: reached in the first frame
    PilotStep(Pilot(0), 1000);
    EXPECT_EQ(Pilot(0).holding, 1);
    EXPECT_EQ(Pilot(0).holdStart, 1000);
    PilotStep(Pilot(0), 1060);
    EXPECT_EQ(Pilot(0).wantsManoeuvre, 0);  // 60 s do not exceed a 60 s hold
    PilotStep(Pilot(0), 1061);
    EXPECT_EQ(Pilot(0).wantsManoeuvre, 1);
    // A hold begun before midnight ends at once after it.
    Pilot(0).wantsManoeuvre = 0;
    Pilot(0).holding = 1;
    Pilot(0).holdStart = 86399;
    PilotStep(Pilot(0), 5);
    EXPECT_EQ(Pilot(0).wantsManoeuvre, 1);
  });
}

}  // namespace
