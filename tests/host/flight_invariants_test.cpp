// What holds of the glider's flight whatever its numbers: a uniform wind
// carries the still-air flight along unchanged; the world turned by 90° or
// mirrored east-west flies the same flight turned or mirrored; in still
// air with no lift, height plus v²/2g falls exactly as the polar's sink, in
// straight flight, in turns and with the airbrake out; and a roll that
// stops inside a step stops where it would in shorter ones; on the ground
// the air carries nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "host/world/flight_model.h"
#include "host/world/geometry.h"
#include "host/world/world.h"

namespace host::world {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kPi = std::numbers::pi;
constexpr double kRadiansPerDegree = kPi / 180.0;

// The shorter way from one heading to another, positive clockwise.
double Turned(double from, double to) { return std::remainder(to - from, 2.0 * kPi); }

// What the pilot holds at a moment of a 3-minute programme: a straight glide,
// a speed-up, a right and a left turn of different banks, a slow-down in a
// bank, the airbrake out.
struct Held {
  double bankRadians, airspeedKnots, airbrake;
};
Held Programme(double t) {
  if (t < 20.0) return {0.0, 54.0, 0.0};
  if (t < 50.0) return {0.0, 80.0, 0.0};
  if (t < 90.0) return {35.0 * kRadiansPerDegree, 60.0, 0.0};
  if (t < 120.0) return {-20.0 * kRadiansPerDegree, 60.0, 0.0};
  if (t < 150.0) return {-45.0 * kRadiansPerDegree, 48.0, 0.3};
  return {10.0 * kRadiansPerDegree, 54.0, 1.0};
}

// A glider high over flat ground at 0 ft, flown through the programme with
// `bankSign` applied to every bank; `each` sees it after every frame.
struct Session {
  double windFrom = 0.0;  // degrees, whole
  double windKnots = 0.0;
  double heading = 0.3;
  frame::Position start{100.0, -50.0, 20000.0};
  double bankSign = 1.0;
};
void FlySession(const Session& s, const std::function<void(double, const Held&, const WorldObject&)>& each) {
  World world;
  world.userFlight.emplace(Polar::Default());
  if (s.windKnots > 0.0) {
    world.movingAir = true;
    world.weatherSet = true;
    world.weather.windDirection = static_cast<std::int32_t>(s.windFrom);
    world.weather.windSpeed = static_cast<std::int32_t>(s.windKnots);
  }
  WorldObject& user = world.objects.User();
  user.position = s.start;
  user.orientation.heading = s.heading;
  user.speedKnots = 54.0;
  double t = 0.0;
  for (int i = 0; i < 180 * 60; ++i) {
    const Held held = Programme(t);
    user.orientation.bank = s.bankSign * held.bankRadians;
    world.userFlight->controls.airspeedKnots = held.airspeedKnots;
    world.userFlight->controls.airbrake = held.airbrake;
    world.Advance(kFrame);
    t += kFrame;
    each(t, held, user);
  }
}

struct Sample {
  double t;
  frame::Position p;
  double heading, pitch, knots;
};
std::vector<Sample> Flown(const Session& s) {
  std::vector<Sample> out;
  FlySession(s, [&](double t, const Held&, const WorldObject& o) {
    out.push_back({t, o.position, o.orientation.heading, o.orientation.pitch, o.speedKnots});
  });
  return out;
}

TEST(FlightInvariants, AUniformWindCarriesTheStillAirFlightAlong) {
  const std::vector<Sample> still = Flown(Session{});
  for (const double from : {0.0, 45.0, 90.0, 160.0, 270.0, 315.0}) {
    SCOPED_TRACE(::testing::Message() << "wind from " << from);
    const std::vector<Sample> windy = Flown(Session{from, 15.0});
    ASSERT_EQ(windy.size(), still.size());
    // The air moves toward where the wind blows to.
    const double feetPerSecond = KnotsToFeetPerSecond(15.0);
    const double toNorth = -std::cos(from * kRadiansPerDegree), toEast = -std::sin(from * kRadiansPerDegree);
    for (std::size_t i = 0; i < still.size(); i += 60) {
      const Sample &a = still[i], &b = windy[i];
      // Through the air, the same flight.
      ASSERT_NEAR(b.p.altitude, a.p.altitude, 1e-6) << a.t;
      ASSERT_NEAR(Turned(a.heading, b.heading), 0.0, 1e-9) << a.t;
      ASSERT_EQ(b.knots, a.knots) << a.t;
      ASSERT_EQ(b.pitch, a.pitch) << a.t;
      // Over the ground, shifted by the wind times the time flown.
      const double north = (b.p.x - a.p.x) * kFeetPerArcSecond, east = (b.p.y - a.p.y) * kFeetPerArcSecond;
      ASSERT_NEAR(north, toNorth * feetPerSecond * a.t, 1e-4) << a.t;
      ASSERT_NEAR(east, toEast * feetPerSecond * a.t, 1e-4) << a.t;
    }
  }
}

// Turned by 90° clockwise, north becomes east and east south: a point n feet
// north and e east goes to -e north and n east.
TEST(FlightInvariants, TheWorldTurnedOrMirroredFliesTheFlightTurnedOrMirrored) {
  const Session plain{200.0, 12.0};
  const std::vector<Sample> a = Flown(plain);

  Session turned = plain;
  turned.windFrom = 290.0;
  turned.heading = plain.heading + kPi / 2.0;
  turned.start = {-plain.start.y, plain.start.x, plain.start.altitude};
  const std::vector<Sample> b = Flown(turned);

  // Mirrored east-west: east becomes west, headings and winds run the other
  // way round, and every bank is the other way.
  Session mirrored = plain;
  mirrored.windFrom = 160.0;
  mirrored.heading = 2.0 * kPi - plain.heading;
  mirrored.start = {plain.start.x, -plain.start.y, plain.start.altitude};
  mirrored.bankSign = -1.0;
  const std::vector<Sample> c = Flown(mirrored);

  ASSERT_EQ(b.size(), a.size());
  ASSERT_EQ(c.size(), a.size());
  for (std::size_t i = 0; i < a.size(); i += 60) {
    SCOPED_TRACE(a[i].t);
    ASSERT_NEAR(b[i].p.x, -a[i].p.y, 1e-6);
    ASSERT_NEAR(b[i].p.y, a[i].p.x, 1e-6);
    ASSERT_NEAR(b[i].p.altitude, a[i].p.altitude, 1e-6);
    ASSERT_NEAR(Turned(a[i].heading + kPi / 2.0, b[i].heading), 0.0, 1e-9);
    ASSERT_NEAR(c[i].p.x, a[i].p.x, 1e-6);
    ASSERT_NEAR(c[i].p.y, -a[i].p.y, 1e-6);
    ASSERT_NEAR(c[i].p.altitude, a[i].p.altitude, 1e-6);
    ASSERT_NEAR(Turned(-a[i].heading, c[i].heading), 0.0, 1e-9);
  }
  // The programme's first turn, a positive bank, is a left one (toward
  // decreasing heading); mirrored, a right one.
  const std::size_t inTheTurn = 51 * 60;
  EXPECT_LT(Turned(a[50 * 60].heading, a[inTheTurn].heading), -0.1);
  EXPECT_GT(Turned(c[50 * 60].heading, c[inTheTurn].heading), 0.1);
}

// Per frame: (h + v²/2g) after, less before, is the polar's sink in the bank
// (n^1.5 × the sink at v/√n, n = 1/cos bank) times the airbrake's factor; the
// glider moves over the ground at √(v² − sink²) along its heading, its nose
// down by atan(sink / v), turning at g tan(bank) / v.
TEST(FlightInvariants, HeightPlusSpeedEnergyFallsExactlyAsThePolarsSink) {
  const Polar polar = Polar::Default();
  double before = 0.0, headingBefore = 0.0;
  frame::Position where{};
  bool first = true;
  int checked = 0;
  FlySession(Session{}, [&](double t, const Held& held, const WorldObject& o) {
    const double v = o.speedKnots * kMetresPerSecondPerKnot;
    const double energy = o.position.altitude * kMetresPerFoot + v * v / (2.0 * kGravity);
    if (!first) {
      const double n = 1.0 / std::cos(held.bankRadians);
      const double sink =
          std::pow(n, 1.5) * polar.SinkAt(v / std::sqrt(n)) * (1.0 + FlightModel::kAirbrakeSink * held.airbrake);
      ASSERT_NEAR((before - energy) / kFrame, sink, 1e-6) << t;
      ASSERT_NEAR(std::atan2(sink, v), o.orientation.pitch, 1e-12) << t;
      ASSERT_GT(o.orientation.pitch, 0.0) << "nose down in a glide";
      const double moved = HorizontalDistanceFeet(where, o.position) * kMetresPerFoot;
      ASSERT_NEAR(moved, std::sqrt(v * v - sink * sink) * kFrame, 1e-7) << t;
      const double along = PolarOffsetBetween(where, o.position).bearing;
      ASSERT_NEAR(Turned(o.orientation.heading, along), 0.0, 1e-6) << t;
      const double turned = Turned(o.orientation.heading, headingBefore);
      ASSERT_NEAR(turned, kGravity * std::tan(held.bankRadians) / v * kFrame, 1e-9) << t;
      ++checked;
    }
    first = false;
    before = energy;
    headingBefore = o.orientation.heading;
    where = o.position;
  });
  EXPECT_EQ(checked, 180 * 60 - 1);
}

// A roll that stops inside a step covers the way to the stop only, however
// long the step: v²/2a, the deceleration of the brake, the wheel and the drag.
TEST(FlightInvariants, ARollStoppingInsideAStepGoesNoFartherForALongerStep) {
  const double knots = 2.0;  // stops within 0.5 s
  double first = -1.0;
  for (const double seconds : {0.5, 1.0, 4.0, 30.0}) {
    FlightModel model(Polar::Default());
    WorldObject glider;
    glider.speedKnots = knots;
    model.Step(glider, true, seconds);
    EXPECT_EQ(glider.speedKnots, 0.0) << seconds;
    const double rolled = glider.position.x * kFeetPerArcSecond;
    if (first < 0.0) first = rolled;
    EXPECT_NEAR(rolled, first, 1e-9) << seconds;
    const double v = knots * kMetresPerSecondPerKnot;
    EXPECT_NEAR(rolled, v * v / (2.0 * model.RollDeceleration(v, v)) / kMetresPerFoot, 1e-9) << seconds;
  }
  EXPECT_GT(first, 0.0);
}

// On the ground the air carries nothing: a glider at rest in a gale stays
// where it is, and one rolling out rolls along its heading.
TEST(FlightInvariants, TheAirCarriesNothingOnTheGround) {
  World world;
  world.userFlight.emplace(Polar::Default());
  world.movingAir = true;
  world.weatherSet = true;
  world.weather.windDirection = 250;
  world.weather.windSpeed = 40;
  WorldObject& user = world.objects.User();
  user.position = {10.0, 20.0, 0.0};
  for (int i = 0; i < 600; ++i) world.Advance(kFrame);
  EXPECT_EQ(user.position.x, 10.0);
  EXPECT_EQ(user.position.y, 20.0);
  user.speedKnots = 40.0;  // rolling north
  for (int i = 0; i < 60 * 60; ++i) world.Advance(kFrame);
  EXPECT_EQ(user.speedKnots, 0.0);
  EXPECT_GT(user.position.x, 10.0);
  EXPECT_NEAR(user.position.y, 20.0, 1e-9);
}

}  // namespace
}  // namespace host::world
