// The pilot's turn geometry and its choice of manoeuvre.
#include "towlane/glider_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/towlane/launch_fixture.h"

namespace {

using namespace towlane;
using towlane_road::kFieldElevation;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

class GliderPilot : public towlane_test::Launch {
 protected:
  GliderPilot() { Build(1); }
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

TEST_F(GliderPilot, TowLegsFollowTheUserHeadingWithDeviationsByStep) {
  Airborne(20.0, 300.0);
  Glider(0).onTow = 1;
  const double u = 0.8;
  AsPlugin([&] {
    State().userOrientation.heading = u;
    for (int step = 0; step < 20; ++step) {
      ChooseManoeuvre(Pilot(0), 1);
      const double deviation = (Pilot(0).targetHeading - u) / kDegree;
      if (step == 0 || step > 14) {
        EXPECT_EQ(Pilot(0).targetHeading, u) << step;
      } else if (step <= 4) {
        EXPECT_TRUE(deviation > -1e-9 && deviation < 4 + 1e-9) << step;
      } else {
        EXPECT_TRUE(deviation < 1e-9 && deviation > -4 - 1e-9) << step;
      }
      EXPECT_EQ(Pilot(0).hold, step == 0 ? 60.0f : 120.0f) << step;
      EXPECT_FLOAT_EQ(Glider(0).targetPitch, -0.0765f);
    }
    EXPECT_EQ(State().towStep, 20);
  });
}

TEST_F(GliderPilot, AReleasedGliderReturnsHighAndFliesTheCircuitLow) {
  AsPlugin([&] {
    LaunchState& s = State();
    // High: back toward the touchdown point, 0.17444 to its right, descending gently.
    Airborne(200.0, 1500.0);
    ChooseManoeuvre(Pilot(0), 0);
    frame::PolarOffset r{};
    frame::HostGetPolarOffset(&Glider(0).position, &s.touchdownPoint, &r);
    EXPECT_NEAR(Pilot(0).targetHeading, r.bearing + 0.17444, 1e-12);
    EXPECT_FLOAT_EQ(Glider(0).targetPitch, static_cast<float>(r.elevation / 2.5));
    EXPECT_GT(Glider(0).targetPitch, 0.0f);  // nose down toward the lower point
    EXPECT_EQ(Pilot(0).hold, 10.0f);
    EXPECT_EQ(s.followRadius[0], 750.0f);

    // Low and far from the base point: the base leg, 900 above the field.
    Airborne(100.0, 1100.0);
    ChooseManoeuvre(Pilot(0), 0);
    EXPECT_EQ(s.basePoint.altitude, kFieldElevation + 900.0);
    frame::HostGetPolarOffset(&Glider(0).position, &s.basePoint, &r);
    EXPECT_DOUBLE_EQ(Pilot(0).targetHeading, r.bearing);
    EXPECT_EQ(Pilot(0).hold, 10.0f);
    EXPECT_EQ(Pilot(0).turn, s.circuitSide);
    EXPECT_EQ(Glider(0).onFinal, 0);
    EXPECT_EQ(s.followRadius[0], 20.0f);

    // Within 750 of the base point: final, to the touchdown point, and it stays final.
    host::world::WorldObject& g = ObjectNamed("GLD1");
    g.position = s.basePoint;
    g.position.x += 5.0;
    ChooseManoeuvre(Pilot(0), 0);
    EXPECT_EQ(Glider(0).onFinal, 1);
    EXPECT_EQ(Pilot(0).hold, 5.0f);
    frame::HostGetPolarOffset(&Glider(0).position, &s.touchdownPoint, &r);
    EXPECT_DOUBLE_EQ(Pilot(0).targetHeading, r.bearing);
    g.position.x -= 60.0;
    ChooseManoeuvre(Pilot(0), 0);
    frame::HostGetPolarOffset(&Glider(0).position, &s.touchdownPoint, &r);
    EXPECT_DOUBLE_EQ(Pilot(0).targetHeading, r.bearing);
  });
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
