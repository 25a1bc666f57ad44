// The analysis on a made-up track whose every figure is worked out by hand:
// a tow, a glide at 25, four right-hand circles climbing at 3 kt, a glide at
// 20, two left-hand circles at 2 kt and a last glide to the touchdown.
#include "tools/simhost/analysis/flight_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace simhost::analysis {
namespace {

using record::FlightRecord;
using record::FrameSample;
using record::MapPoint;

constexpr double kFeetPerArcSecond = 6076.0 / 60.0;
constexpr double kField = 500.0;

// One sample a second, dead-reckoned: each second the glider turns by
// `turnDegrees` and then moves `stepFeet` along its new heading.
class TrackBuilder {
 public:
  TrackBuilder() { Add(); }
  void Fly(int seconds, double stepFeet, double turnDegrees, double climbFeetPerSecond) {
    for (int i = 0; i < seconds; ++i) {
      headingDegrees_ = std::fmod(headingDegrees_ + turnDegrees + 360.0, 360.0);
      const double radians = headingDegrees_ * std::numbers::pi / 180.0;
      x_ += stepFeet * std::cos(radians);
      y_ += stepFeet * std::sin(radians);
      altitude_ += climbFeetPerSecond;
      ++seconds_;
      Add();
    }
  }
  MapPoint Here() const { return MapPoint{x_ / kFeetPerArcSecond, y_ / kFeetPerArcSecond, altitude_}; }
  double Seconds() const { return seconds_; }
  FlightRecord record;

 private:
  void Add() {
    FrameSample s;
    s.frame = static_cast<long>(seconds_);
    s.simSeconds = seconds_;
    s.frameSeconds = 1.0;
    s.user.present = true;
    s.user.position = Here();
    s.user.headingRadians = headingDegrees_ * std::numbers::pi / 180.0;
    s.user.heightAboveGroundFeet = altitude_ - kField;
    record.samples.push_back(s);
  }
  double seconds_ = 0.0;
  double x_ = 0.0;
  double y_ = 0.0;
  double altitude_ = kField;
  double headingDegrees_ = 0.0;
};

constexpr double kKnot = 6076.0 / 3600.0;  // feet a second
constexpr double kStep = 100.0;            // feet a second in a straight line
constexpr double kCircleStep = 60.0;       // and circling, 18 degrees a second

TEST(FlightAnalysisTest, EveryFigureOfAMadeUpFlight) {
  TrackBuilder b;
  b.record.fieldElevationFeet = kField;
  b.record.thermalRadiusFeet = 500.0;
  b.record.runways.push_back({MapPoint{0.0, 0.0, kField}, MapPoint{3000.0 / kFeetPerArcSecond, 0.0, kField}});
  b.record.towStart = record::Moment{0.0, b.Here()};
  b.Fly(100, kStep, 0.0, 20.0);  // tow to 2500 ft
  b.record.release = record::Moment{b.Seconds(), b.Here()};
  b.Fly(30, kStep, 0.0, -4.0);  // 3000 ft for 120 ft
  const MapPoint entry = b.Here();
  const std::size_t firstClimb = b.record.samples.size();
  b.Fly(80, kCircleStep, 18.0, 3.0 * kKnot);
  b.Fly(60, kStep, 0.0, -5.0);  // 6000 ft for 300 ft
  const std::size_t secondClimb = b.record.samples.size();
  b.Fly(40, kCircleStep, -18.0, 2.0 * kKnot);
  b.Fly(400, kStep, 0.0, -2120.0888889 / 400.0);  // down to the field
  b.record.userTouchdown = record::Moment{b.Seconds(), b.Here()};
  // thermara's thermal 200 ft east of where the first climb began, and one
  // far from the second; an empty slot reads 0 0.
  for (std::size_t i = firstClimb; i < firstClimb + 80; ++i)
    b.record.samples[i].thermals[1] = {true, entry.x, entry.y + 200.0 / kFeetPerArcSecond};
  for (std::size_t i = secondClimb; i < secondClimb + 40; ++i)
    b.record.samples[i].thermals[0] = {true, entry.x, entry.y + 5000.0 / kFeetPerArcSecond};

  const FlightAnalysis a = AnalyseFlight(b.record);
  constexpr double kTight = 1e-6;
  ASSERT_TRUE(a.towSeconds && a.releaseFeet && a.releaseAboveFieldFeet);
  EXPECT_NEAR(*a.towSeconds, 100.0, kTight);
  EXPECT_NEAR(*a.releaseFeet, 2500.0, kTight);
  EXPECT_NEAR(*a.releaseAboveFieldFeet, 2000.0, kTight);

  ASSERT_EQ(a.climbs.size(), 2u);
  const Climb& one = a.climbs[0];
  EXPECT_NEAR(one.startSeconds, 130.0, kTight);
  EXPECT_NEAR(one.endSeconds, 210.0, kTight);
  EXPECT_NEAR(one.durationSeconds, 80.0, kTight);
  EXPECT_NEAR(one.entryFeet, 2380.0, kTight);
  EXPECT_NEAR(one.gainFeet, 405.0666667, 1e-6);  // 80 s at 3 x 6076 / 3600 ft/s
  EXPECT_NEAR(one.exitFeet, 2785.0666667, 1e-6);
  EXPECT_NEAR(one.averageClimbKnots, 3.0, kTight);
  EXPECT_NEAR(one.averageClimbFpm, 303.8, kTight);  // 3 x 6076 / 60
  EXPECT_EQ(one.turn, Turn::kRight);
  ASSERT_TRUE(one.thermal);
  EXPECT_DOUBLE_EQ(one.thermal->x, entry.x);
  EXPECT_DOUBLE_EQ(one.thermal->y, entry.y + 200.0 / kFeetPerArcSecond);

  const Climb& two = a.climbs[1];
  EXPECT_NEAR(two.startSeconds, 270.0, kTight);
  EXPECT_NEAR(two.endSeconds, 310.0, kTight);
  EXPECT_NEAR(two.entryFeet, 2485.0666667, 1e-6);
  EXPECT_NEAR(two.gainFeet, 135.0222222, 1e-6);  // 40 s at 2 x 6076 / 3600 ft/s
  EXPECT_NEAR(two.averageClimbKnots, 2.0, kTight);
  EXPECT_NEAR(two.averageClimbFpm, 202.5333333, 1e-6);
  EXPECT_EQ(two.turn, Turn::kLeft);
  EXPECT_FALSE(two.thermal);

  // Each glide at 100 ft/s: 360000 / 6076 kt.
  struct Expected {
    double start, end, feet, lost, ratio;
  };
  const Expected cruises[] = {
      {100, 130, 3000, 120, 25}, {210, 270, 6000, 300, 20}, {310, 710, 40000, 2120.0888889, 18.8671335}};
  ASSERT_EQ(a.cruises.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Cruise& c = a.cruises[i];
    EXPECT_NEAR(c.startSeconds, cruises[i].start, kTight);
    EXPECT_NEAR(c.endSeconds, cruises[i].end, kTight);
    EXPECT_NEAR(c.distanceNauticalMiles, cruises[i].feet / 6076.0, 1e-9);
    EXPECT_NEAR(c.heightLostFeet, cruises[i].lost, 1e-6);
    ASSERT_TRUE(c.glideRatio);
    EXPECT_NEAR(*c.glideRatio, cruises[i].ratio, 1e-6);
    EXPECT_NEAR(c.speedKnots, 59.2495062, 1e-6);
  }

  EXPECT_NEAR(a.freeFlightSeconds, 610.0, kTight);
  EXPECT_NEAR(a.circlingSeconds, 120.0, kTight);
  EXPECT_NEAR(a.circlingShare, 0.1967213, 1e-6);      // 120 / 610
  EXPECT_NEAR(a.averageClimbKnots, 2.6666667, 1e-6);  // (80 x 3 + 40 x 2) / 120
  EXPECT_NEAR(a.averageClimbFpm, 270.0444444, 1e-6);
  // 59000 ft straight and 120 circling seconds of 60 ft: 66200 ft.
  EXPECT_NEAR(a.distanceNauticalMiles, 10.8953259, 1e-6);
  EXPECT_NEAR(a.highestFeet, 2785.0666667, 1e-6);
  EXPECT_NEAR(a.airborneSeconds, 710.0, kTight);
  ASSERT_TRUE(a.landing);
  EXPECT_NEAR(a.landing->seconds, 710.0, kTight);
  EXPECT_NEAR(a.landing->where.x * kFeetPerArcSecond, 59000.0, 1e-6);
  EXPECT_NEAR(a.landing->where.y * kFeetPerArcSecond, 0.0, 1e-6);
  EXPECT_NEAR(a.landing->runwayDistanceFeet, 56000.0, 1e-6);
}

// Circling down counts as circling, but only the climbs that gained make the
// flight's average climb.
TEST(FlightAnalysisTest, ASpiralDownIsCirclingButNoPartOfTheAverageClimb) {
  TrackBuilder b;
  b.record.fieldElevationFeet = kField;
  b.Fly(100, kStep, 0.0, 20.0);
  b.record.release = record::Moment{b.Seconds(), b.Here()};
  b.Fly(30, kStep, 0.0, -4.0);
  b.Fly(60, kCircleStep, 18.0, 2.0 * kKnot);
  b.Fly(30, kStep, 0.0, -4.0);
  b.Fly(90, kCircleStep, -18.0, -10.0);
  b.Fly(30, kStep, 0.0, -4.0);
  const FlightAnalysis a = AnalyseFlight(b.record);
  ASSERT_EQ(a.climbs.size(), 2u);
  EXPECT_NEAR(a.climbs[1].gainFeet, -900.0, 1e-6);
  EXPECT_NEAR(a.circlingSeconds, 150.0, 1e-9);
  EXPECT_NEAR(a.averageClimbKnots, 2.0, 1e-9);
}

// The hysteresis: turning shorter than the start span is no climb, and a
// straight stretch shorter than the end span inside one does not split it.
TEST(FlightAnalysisTest, HysteresisKeepsOneClimbOne) {
  struct Case {
    const char* what;
    int firstTurn, straight, secondTurn;
    std::size_t climbs;
    double firstEnd;
  };
  const Case cases[] = {
      {"14 s of turning starts nothing", 14, 60, 0, 0, 0.0},
      {"15 s of turning starts a climb", 15, 60, 0, 1, 115.0},
      // The smoothing reads the second either side of a straight stretch
      // as turning: 11 s straight is 9 s below the rate, 12 s is 10 s.
      {"11 s straight stays in the climb", 40, 11, 40, 1, 191.0},
      {"12 s straight ends it", 40, 12, 40, 2, 140.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackBuilder b;
    b.record.fieldElevationFeet = kField;
    b.Fly(50, kStep, 0.0, 20.0);
    b.record.release = record::Moment{b.Seconds(), b.Here()};
    b.Fly(50, kStep, 0.0, -4.0);
    b.Fly(c.firstTurn, kCircleStep, 18.0, 2.0);
    b.Fly(c.straight, kStep, 0.0, -4.0);
    b.Fly(c.secondTurn, kCircleStep, 18.0, 2.0);
    b.Fly(30, kStep, 0.0, -4.0);
    const FlightAnalysis a = AnalyseFlight(b.record);
    ASSERT_EQ(a.climbs.size(), c.climbs);
    if (c.climbs > 0) {
      EXPECT_NEAR(a.climbs[0].startSeconds, 100.0, 1e-9);
      EXPECT_NEAR(a.climbs[0].endSeconds, c.firstEnd, 1e-9);
    }
  }
}

}  // namespace
}  // namespace simhost::analysis
