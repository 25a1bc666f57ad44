// The user's glider in the host's flight model and the moving air: the
// polar's sinks and glide ratio flown, turns in a bank, energy, the stall,
// the wind, the touchdown and the ground roll to rest, and what a plug-in
// sets winning.
#include "host/world/flight_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/world/geometry.h"
#include "host/world/world.h"

namespace host::world {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kKnotsPerKmh = 1.0 / 1.852;

// A world whose user flies by the default polar, high over flat ground at 0 ft.
class Glider : public ::testing::Test {
 protected:
  Glider() {
    world_.userFlight.emplace(Polar::Default());
    User().position = {0.0, 0.0, 20000.0};
  }
  WorldObject& User() { return world_.objects.User(); }
  FlightModel& Model() { return *world_.userFlight; }
  void Fly(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) world_.Advance(kFrame);
  }
  void Cruise(double kmh) {
    User().speedKnots = kmh * kKnotsPerKmh;
    Model().controls.airspeedKnots = kmh * kKnotsPerKmh;
  }
  World world_;
};

TEST_F(Glider, AStraightGlideSinksAsThePolarSays) {
  struct Case {
    double kmh, sink;  // the default polar's points, m/s
  };
  for (const Case c : {Case{80, 0.76}, Case{125, 1.21}, Case{175, 2.75}}) {
    User().position.altitude = 20000.0;
    Cruise(c.kmh);
    Fly(60.0);
    const double sink = (20000.0 - User().position.altitude) * kMetresPerFoot / 60.0;
    EXPECT_NEAR(sink, c.sink, 0.01 * c.sink) << c.kmh;
    EXPECT_NEAR(User().speedKnots, c.kmh * kKnotsPerKmh, 1e-9);
  }
}

TEST_F(Glider, FliesTheBestGlideRatioOfItsPolar) {
  // The tangent from the origin to the parabola through the three points:
  // 32.7 at 99 km/h.
  const Polar& polar = Model().polar();
  EXPECT_NEAR(polar.BestGlideSpeed() * 3.6, 99.1, 0.5);
  EXPECT_NEAR(polar.BestGlideRatio(), 32.7, 0.1);
  Cruise(polar.BestGlideSpeed() * 3.6);
  const frame::Position start = User().position;
  Fly(120.0);
  const double ratio = HorizontalDistanceFeet(start, User().position) / (start.altitude - User().position.altitude);
  EXPECT_NEAR(ratio, 32.7, 0.02 * 32.7);
}

TEST_F(Glider, InABankItSinksMoreAndTurnsAtGTanBankOverSpeed) {
  // 45° at 100 km/h: n = √2, so n^1.5 = 1.682 × the sink at 100/√√2 = 84.1 km/h
  // (0.764 m/s on the parabola) = 1.285 m/s; g tan 45° / 27.78 m/s = 0.3530 rad/s.
  Cruise(100.0);
  User().orientation.bank = std::numbers::pi / 4.0;
  User().orientation.heading = 1.0;
  const double before = User().position.altitude;
  Fly(5.0);
  const double sink = (before - User().position.altitude) * kMetresPerFoot / 5.0;
  EXPECT_NEAR(sink, 1.285, 0.02 * 1.285);
  // A positive bank turns toward decreasing heading.
  EXPECT_NEAR(NormalizeRadians(1.0 - User().orientation.heading), 5.0 * 0.3530, 0.02 * 5.0 * 0.3530);
}

TEST_F(Glider, AirspeedIsPaidForInHeight) {
  // From 100 to 150 km/h: (41.67² − 27.78²) / 2g = 49.2 m more than the sink.
  Cruise(100.0);
  Fly(10.0);
  const double a = User().position.altitude;
  Model().controls.airspeedKnots = 150.0 * kKnotsPerKmh;
  Fly(20.0);
  EXPECT_NEAR(User().speedKnots, 150.0 * kKnotsPerKmh, 1e-9);
  const double sinkAlone = [&] {
    double lost = 0.0, kmh = 100.0;
    // The polar's sink over the same speeds: 1.5 m/s² from 100 to 150 km/h takes 9.26 s.
    for (int i = 0; i < 1200; ++i) {
      const double v = kmh / 3.6;
      lost += Polar::Default().SinkAt(v) * kFrame;
      kmh = std::min(150.0, kmh + FlightModel::kAirspeedChange * kFrame * 3.6);
    }
    return lost;
  }();
  const double lost = (a - User().position.altitude) * kMetresPerFoot;
  EXPECT_NEAR(lost - sinkAlone, 49.2, 1.0);
}

TEST_F(Glider, BelowTheStallItCannotHoldItsHeight) {
  Cruise(50.0);  // 15 km/h below the stall
  Model().controls.airspeedKnots = 50.0 * kKnotsPerKmh;
  const double before = User().position.altitude;
  Fly(1.0);
  EXPECT_LT(User().position.altitude, before - 10.0);
  Fly(5.0);
  EXPECT_NEAR(User().speedKnots, 65.0 * kKnotsPerKmh, 1.0) << "the nose drops until it flies again";
}

TEST_F(Glider, TheMovingAirCarriesAGlideDownwind) {
  world_.movingAir = true;
  world_.weatherSet = true;
  world_.weather.windDirection = 270;  // from the west: the air moves east
  world_.weather.windSpeed = 10;
  Cruise(100.0);
  User().orientation.heading = 0.0;  // north
  const frame::Position start = User().position;
  Fly(60.0);
  const double eastFeet = (User().position.y - start.y) * kFeetPerArcSecond;
  const double northFeet = (User().position.x - start.x) * kFeetPerArcSecond;
  EXPECT_NEAR(eastFeet, KnotsToFeetPerSecond(10.0) * 60.0, 1.0);
  EXPECT_NEAR(northFeet, KnotsToFeetPerSecond(100.0 * kKnotsPerKmh) * 60.0, 0.01 * northFeet);

  // Still air until a plug-in sets the weather, and when the air does not move.
  for (const auto& [moving, set] : {std::pair{false, true}, std::pair{true, false}}) {
    World w;
    w.movingAir = moving;
    w.weatherSet = set;
    w.weather = world_.weather;
    WorldObject& o = w.objects.Create(7);
    o.position = {0.0, 0.0, 5000.0};
    w.Advance(10.0);
    EXPECT_EQ(o.position.y, 0.0);
  }
}

TEST_F(Glider, ATowPairDriftsTogetherAndTheRopeHolds) {
  world_.movingAir = true;
  world_.weatherSet = true;
  world_.weather.windDirection = 40;
  world_.weather.windSpeed = 10;
  WorldObject& tug = world_.objects.Create(7);
  tug.position = {2.0, 0.0, 20000.0};
  for (int i = 0; i < 600; ++i) {
    // The tow link sets both speeds every frame, as the launch plug-in does.
    tug.speedKnots = 70.0;
    tug.speedSet = true;
    User().speedKnots = 70.0;
    User().speedSet = true;
    world_.Advance(kFrame);
  }
  EXPECT_NEAR(HorizontalDistanceFeet(tug.position, User().position), 2.0 * kFeetPerArcSecond, 1e-6);
  EXPECT_LT(User().position.y, 0.0) << "it drifted south-west, away from 40°";
}

TEST_F(Glider, ARollSlowsByFrictionOnTheGroundSpeedAndDragOnTheAirspeed) {
  // Friction a (wheel brake and rolling resistance) and drag k v² in still
  // air stop a roll from v in ln(1 + k v² / a) / 2k, which is v² / 2a when
  // the drag is nothing to the friction; stopping inside a step goes only
  // the way to the stop, at any frame length.
  struct Case {
    double knots;
    bool brake;
    double airbrake, frame;
  };
  for (const Case c : {Case{40.0, true, 1.0, 1.0 / 30}, Case{40.0, true, 1.0, 1.0 / 120},
                       Case{40.0, false, 0.0, kFrame}, Case{2.0, true, 0.0, 0.7}, Case{2.0, false, 0.0, kFrame}}) {
    SCOPED_TRACE(::testing::Message() << c.knots << " kt, brake " << c.brake << ", airbrake " << c.airbrake
                                      << ", frames of " << c.frame << " s");
    User().position = {0.0, 0.0, 0.0};
    User().orientation.heading = 0.0;
    User().speedKnots = c.knots;
    Model().controls.wheelBrake = c.brake;
    Model().controls.airbrake = c.airbrake;
    const double friction = (c.brake ? FlightModel::kWheelBrake : 0.0) + FlightModel::kRollingResistance * kGravity;
    const double k = Model().GroundDragPerSpeedSquared() * (1.0 + FlightModel::kAirbrakeSink * c.airbrake);
    const double v = c.knots * kMetresPerSecondPerKnot;
    const double expected = std::log1p(k * v * v / friction) / (2.0 * k) / kMetresPerFoot;
    for (int i = 0; i < 6000 && User().speedKnots > 0.0; ++i) world_.Advance(c.frame);
    EXPECT_EQ(world_.StateOf(User()), kAtRest);
    const double rolled = User().position.x * kFeetPerArcSecond;
    EXPECT_NEAR(rolled, expected, 0.003 * expected);
    if (c.knots < 5.0) {
      EXPECT_NEAR(rolled, v * v / (2.0 * friction) / kMetresPerFoot, 0.002 * rolled);
    }
    world_.Advance(1.0);
    EXPECT_EQ(User().position.x * kFeetPerArcSecond, rolled) << "at rest it stays";
  }
  // The drag is on the airspeed: into a headwind the same ground speed stops
  // sooner than with the wind behind.
  world_.movingAir = true;
  world_.weatherSet = true;
  world_.weather.windSpeed = 15;
  double rolled[2];
  for (const int into : {0, 1}) {
    world_.weather.windDirection = into ? 0 : 180;
    User().position = {0.0, 0.0, 0.0};
    User().speedKnots = 40.0;
    Model().controls = {0.0, 1.0, true};
    Fly(60.0);
    rolled[into] = User().position.x * kFeetPerArcSecond;
  }
  EXPECT_LT(rolled[1], rolled[0] - 20.0);
}

TEST_F(Glider, TheGroundSpeedCarriesThroughTheTouchdown) {
  // Sinking onto the ground at 40 kt: the ground speed of the last frame in
  // the air is that of the first on the wheel, into the wind, with it and
  // across it, and the touchdown gives no energy to the air's reckoning.
  world_.movingAir = true;
  world_.weatherSet = true;
  world_.weather.windSpeed = 11;
  for (const int from : {0, 180, 90}) {
    SCOPED_TRACE(::testing::Message() << "wind from " << from);
    world_.weather.windDirection = from;
    User().position = {0.0, 0.0, 3.0};
    User().orientation = {};
    User().speedKnots = 40.0;
    Model().controls = {40.0, 0.0, true};
    frame::Position before = User().position;
    double groundBefore = 0.0, energyBefore = 0.0;
    bool touched = false;
    for (int i = 0; i < 600 && !touched; ++i) {
      const double airspeed = User().speedKnots * kMetresPerSecondPerKnot;
      energyBefore = User().position.altitude * kMetresPerFoot + airspeed * airspeed / (2.0 * kGravity);
      world_.Advance(kFrame);
      groundBefore = HorizontalDistanceFeet(before, User().position) / kFrame;
      before = User().position;
      touched = world_.StateOf(User()) != kAirborne;
    }
    ASSERT_TRUE(touched);
    world_.Advance(kFrame);
    const double ground = HorizontalDistanceFeet(before, User().position) / kFrame;
    EXPECT_NEAR(ground, groundBefore, KnotsToFeetPerSecond(0.2));
    const double airspeed =
        (User().speedKnots + HeadwindKnots(world_.AirWind(), User().orientation.heading)) * kMetresPerSecondPerKnot;
    EXPECT_LE(User().position.altitude * kMetresPerFoot + airspeed * airspeed / (2.0 * kGravity), energyBefore);
  }
}

TEST_F(Glider, WhatAPluginSetsWinsForThatFrame) {
  Model().controls.airspeedKnots = 60.0;
  User().orientation.pitch = 0.0;
  User().speedKnots = 60.0;
  User().speedSet = true;  // the tow link's speed, level on the rope
  const double before = User().position.altitude;
  world_.Advance(1.0);
  EXPECT_EQ(User().position.altitude, before) << "moved at the set speed along its pitch";
  EXPECT_NEAR(User().position.x * kFeetPerArcSecond, KnotsToFeetPerSecond(60.0), 1e-6);
  EXPECT_FALSE(User().speedSet);
  world_.Advance(1.0);
  EXPECT_LT(User().position.altitude, before) << "then the model carries on";
}

}  // namespace
}  // namespace host::world
