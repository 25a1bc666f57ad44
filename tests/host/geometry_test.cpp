/*
 * Checks the geometry functions against values worked by hand, against one another and at the
 * edges of double arithmetic. Positions hold north (x) and east (y) in arc-seconds and altitude in
 * feet, 60 arc-seconds being 6076 ft; angles are radians, clockwise from north, and a climb has a
 * negative elevation or pitch. The first tests settle wrapping, distances and offsets in each
 * direction, then a round trip shows that the two offset functions undo each other. The last two
 * hold shortcuts to the plain computation: distance bounds to the distance itself, and kept sines
 * to freshly computed ones. The tests share only the two constants below and can run in any order.
 */
#include "host/world/geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace host::world {
namespace {

constexpr double kPi = kTwoPi / 2.0;
// One absolute tolerance serves radians, arc-seconds and feet alike; tests with larger magnitudes
// give their own.
constexpr double kTolerance = 1e-9;

TEST(NormalizeRadians, WrapsIntoOneTurn) {
  struct Case {
    double radians;
    double expected;
  };
  // Negative angles gain whole turns: -7.0 needs two, giving about 5.566. Exactly one turn comes
  // back as 0, and NaN and the infinities also give 0.
  const Case cases[] = {
      {-0.5, kTwoPi - 0.5},
      {0.0, 0.0},
      {-0.0, 0.0},
      {kTwoPi, 0.0},
      {7.0, 7.0 - kTwoPi},
      {-7.0, 2 * kTwoPi - 7.0},
      {3 * kTwoPi + 1.0, 1.0},
      {std::numeric_limits<double>::quiet_NaN(), 0.0},
      {std::numeric_limits<double>::infinity(), 0.0},
      {-std::numeric_limits<double>::infinity(), 0.0},
  };
  for (const Case& c : cases) {
    const double result = NormalizeRadians(c.radians);
    EXPECT_NEAR(result, c.expected, kTolerance) << "radians " << c.radians;
    // EXPECT_NEAR cannot tell -0.0 from 0.0, so the sign bit is checked on its own.
    EXPECT_FALSE(std::signbit(result)) << "radians " << c.radians;
  }
}

TEST(NormalizeRadians, TinyNegativeStaysBelowOneTurn) {
  // Adding one turn to such a value rounds to exactly kTwoPi, because doubles near 6.28 lie about
  // 9e-16 apart. The result must still fall in the half-open range from 0 to one turn.
  for (const double radians : {-1e-300, -1e-17, -std::numeric_limits<double>::denorm_min()}) {
    const double result = NormalizeRadians(radians);
    EXPECT_GE(result, 0.0) << radians;
    EXPECT_LT(result, kTwoPi) << radians;
  }
}

TEST(Distances, HorizontalIgnoresAltitudeSlantIncludesIt) {
  const frame::Position a{0.0, 0.0, 1000.0};
  const frame::Position b{3.0 * 60.0 / 6076.0, 4.0 * 60.0 / 6076.0, 1012.0};  // 3 ft north, 4 ft east, 12 ft up
  // The ground sides 3 and 4 give 5; with the 12 ft of height the slant is the root of 25 + 144,
  // which is 13.
  EXPECT_NEAR(HorizontalDistanceFeet(a, b), 5.0, kTolerance);
  EXPECT_NEAR(SlantDistanceFeet(a, b), 13.0, kTolerance);
  EXPECT_NEAR(SlantDistanceFeet(b, a), 13.0, kTolerance);
}

TEST(OffsetPosition, KnownValues) {
  const frame::Position origin{10.0, -20.0, 500.0};

  // 6076 ft due north is 60 arc-seconds, so x goes from 10 to 70.
  const frame::Position north = OffsetPosition(origin, {0.0, 0.0, 6076.0});
  EXPECT_NEAR(north.x, 70.0, kTolerance);
  EXPECT_NEAR(north.y, -20.0, kTolerance);
  EXPECT_NEAR(north.altitude, 500.0, kTolerance);

  const frame::Position east = OffsetPosition(origin, {0.0, kPi / 2, 6076.0});
  EXPECT_NEAR(east.x, 10.0, kTolerance);
  EXPECT_NEAR(east.y, 40.0, kTolerance);

  // Negative elevation is up: 45° up over a 100 ft range.
  const frame::Position up = OffsetPosition(origin, {-kPi / 4, kPi, 100.0 * std::sqrt(2.0)});
  EXPECT_NEAR(up.x, 9.01250822909809, kTolerance);  // 100 ft south: 10 - 100 × 60 / 6076 arc-seconds
  EXPECT_NEAR(up.y, -20.0, kTolerance);
  EXPECT_NEAR(up.altitude, 600.0, kTolerance);
}

TEST(PolarOffsetBetween, KnownValues) {
  struct Case {
    const char* name;
    frame::Position to;
    frame::PolarOffset expected;
  };
  const double oneFoot = 60.0 / 6076.0;
  // Bearings stay within 0 to one turn, so west is 3π/2 and not -π/2. With no ground distance the
  // bearing is 0, and for the same place the elevation is 0 too.
  const Case cases[] = {
      {"north", {60.0, 0.0, 0.0}, {0.0, 0.0, 6076.0}},
      // One arc-second is 6076 / 60 = 101.2666... ft.
      {"east", {0.0, 1.0, 0.0}, {0.0, kPi / 2, 101.26666666666667}},
      {"south", {-1.0, 0.0, 0.0}, {0.0, kPi, 101.26666666666667}},
      {"west", {0.0, -1.0, 0.0}, {0.0, 3 * kPi / 2, 101.26666666666667}},
      {"north-west", {1.0, -1.0, 0.0}, {0.0, 7 * kPi / 4, 143.21269341631543}},  // √2 arc-seconds
      {"above", {100.0 * oneFoot, 0.0, 100.0}, {-kPi / 4, 0.0, 100.0 * std::sqrt(2.0)}},
      {"below", {0.0, 100.0 * oneFoot, -100.0}, {kPi / 4, kPi / 2, 100.0 * std::sqrt(2.0)}},
      {"straight up", {0.0, 0.0, 50.0}, {-kPi / 2, 0.0, 50.0}},
      {"same place", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    const frame::PolarOffset offset = PolarOffsetBetween({0.0, 0.0, 0.0}, c.to);
    EXPECT_NEAR(offset.elevation, c.expected.elevation, kTolerance) << c.name;
    EXPECT_NEAR(offset.bearing, c.expected.bearing, kTolerance) << c.name;
    EXPECT_NEAR(offset.range, c.expected.range, 1e-6) << c.name;
  }
}

TEST(PolarOffsetBetween, InvertsOffsetPosition) {
  const frame::Position from{-123.5, 4567.25, 3500.0};
  // Bearings lie below one turn and elevations within a quarter turn of level; an offset outside
  // those ranges would come back in another form.
  const frame::PolarOffset offsets[] = {
      {0.0, 0.0, 1.0}, {-0.3, 1.0, 25000.0}, {0.7, 2.5, 800.0}, {-1.2, 4.0, 12.0}, {0.1, 6.2, 250000.0},
  };
  for (const frame::PolarOffset& offset : offsets) {
    const frame::PolarOffset back = PolarOffsetBetween(from, OffsetPosition(from, offset));
    EXPECT_NEAR(back.elevation, offset.elevation, 1e-9) << offset.bearing;
    EXPECT_NEAR(back.bearing, offset.bearing, 1e-9) << offset.bearing;
    // Ranges run from 1 to 250000 ft, so the tolerance scales with them: 0.25 ft at the longest.
    EXPECT_NEAR(back.range, offset.range, 1e-6 * offset.range) << offset.bearing;
  }
}

TEST(Advance, MovesAlongHeadingAndClimbsNoseUp) {
  const frame::Position from{0.0, 0.0, 1000.0};
  // Heading south, nose 30° up, 200 ft: 100 ft up and 100 √3 = 173.205 ft
  // south, which is 1.71039 arc-seconds.
  const frame::Position to = Advance(from, kPi, -kPi / 6, 200.0);
  EXPECT_NEAR(to.altitude, 1100.0, kTolerance);
  EXPECT_NEAR(to.x, -1.7103859192582727, kTolerance);
  EXPECT_NEAR(to.y, 0.0, kTolerance);
}

TEST(KnotsToFeetPerSecond, OneNauticalMilePerHour) {
  // 3600 knots is one nautical mile each second. The next line shows that the sign is kept.
  EXPECT_DOUBLE_EQ(KnotsToFeetPerSecond(3600.0), 6076.0);
  EXPECT_DOUBLE_EQ(KnotsToFeetPerSecond(-120.0), -120.0 * 6076.0 / 3600.0);
}

// The bounds decided from squared distances must decide as the distance
// does, on bounds a few units in the last place either side of it, where the
// squares alone would guess, and on what is not a number.
TEST(DistanceBounds, DecideAsTheDistanceDoes) {
  // A fixed seed repeats the same draws on each run, so a failure can be reproduced.
  std::mt19937_64 generator(33);
  std::uniform_real_distribution<double> coordinate(-20000.0, 20000.0);
  const auto same = [](const frame::Position& a, const frame::Position& b, double feet) {
    const double d = HorizontalDistanceFeet(a, b);
    // The 32-bit x87 unit keeps a distance wider than a double until it is
    // stored, so there a tie within a few units in the last place is decided
    // by bits a stored double no longer has.
    if (FLT_EVAL_METHOD != 0 && std::abs(d - feet) <= 4.0 * std::numeric_limits<double>::epsilon() * std::abs(d)) {
      return;
    }
    EXPECT_EQ(HorizontalDistanceBelow(a, b, feet), d < feet) << d << " " << feet;
    EXPECT_EQ(HorizontalDistanceAtMost(a, b, feet), d <= feet) << d << " " << feet;
    EXPECT_EQ(HorizontalDistanceAbove(a, b, feet), d > feet) << d << " " << feet;
    EXPECT_EQ(HorizontalDistanceAtLeast(a, b, feet), d >= feet) << d << " " << feet;
  };
  for (int i = 0; i < 20000; ++i) {
    const frame::Position a{coordinate(generator), coordinate(generator), 0.0};
    // The altitudes differ by 500 ft, so a bound that let height in would disagree with the ground
    // distance.
    const frame::Position b{coordinate(generator) * 1e-3, coordinate(generator), 500.0};
    double feet = HorizontalDistanceFeet(a, b);
    // Three steps down, then seven checks going up, cover the computed distance itself and the
    // three doubles on either side of it.
    for (int step = 0; step < 3; ++step) feet = std::nextafter(feet, 0.0);
    for (int step = 0; step < 7; ++step, feet = std::nextafter(feet, 1e300)) same(a, b, feet);
    same(a, b, 0.5 * feet);
    same(a, b, 2.0 * feet);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const frame::Position origin{0.0, 0.0, 0.0};
  const frame::Position away{3.0, 4.0, 0.0};
  // From origin to away is 5 arc-seconds, 5 × 6076 / 60 = 506.333... ft, so the last bound is a
  // near tie. With a NaN bound all four answers must be false.
  for (const double feet : {nan, inf, -inf, -1.0, 0.0, 1e-300, 506.3333333333333}) same(origin, away, feet);
  same(origin, origin, 0.0);
  same(origin, frame::Position{nan, 0.0, 0.0}, 10.0);
  // The square of 1e300 overflows to infinity, so squares alone cannot decide here.
  same(origin, frame::Position{1e300, 0.0, 0.0}, 1e300);
}

// Kept sines are those of the angle asked for, bit for bit: a changed angle,
// however slightly, and -0 after 0, are worked out again.
TEST(KeptSines, AreThoseOfTheAngleAskedFor) {
  KeptSines sines;
  // Before any call to For, the sines are those of angle 0.
  EXPECT_EQ(sines.Sin(), 0.0);
  EXPECT_EQ(sines.Cos(), 1.0);
  // Repeated angles may reuse the kept values. The double next to 1.0 may not, nor may 0.0 after
  // -0.0, although those two compare equal.
  const double angles[] = {1.0, 1.0, std::nextafter(1.0, 2.0), -0.0, 0.0, 4.5, -2.0, -2.0};
  for (const double angle : angles) {
    sines.For(angle);
    const double sin = std::sin(angle), cos = std::cos(angle);
    EXPECT_EQ(std::signbit(sines.Sin()), std::signbit(sin)) << angle;
    EXPECT_EQ(sines.Sin(), sin) << angle;
    EXPECT_EQ(sines.Cos(), cos) << angle;
  }
  const frame::Position from{10.0, -20.0, 3000.0};
  KeptSines heading, pitch;
  heading.For(2.0);
  pitch.For(-0.1);
  const frame::Position kept = Advance(from, heading, pitch, 1234.5);
  const frame::Position direct = Advance(from, 2.0, -0.1, 1234.5);
  // Exact equality is meant: both forms of Advance must agree to the last bit.
  EXPECT_EQ(kept.x, direct.x);
  EXPECT_EQ(kept.y, direct.y);
  EXPECT_EQ(kept.altitude, direct.altitude);
}

}  // namespace
}  // namespace host::world
