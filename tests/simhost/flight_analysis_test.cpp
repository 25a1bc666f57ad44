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

// Samples dead-reckoned, one a second unless asked for more: each
// `1 / perSecond` the glider turns by its share of `turnDegrees` and then
// moves its share of `stepFeet` along its new heading.
class TrackBuilder {
 public:
  explicit TrackBuilder(int perSecond = 1) : perSecond_(perSecond) { Add(); }
  void Fly(int seconds, double stepFeet, double turnDegrees, double climbFeetPerSecond) {
    for (int i = 0; i < seconds * perSecond_; ++i) {
      headingDegrees_ = std::fmod(headingDegrees_ + turnDegrees / perSecond_ + 360.0, 360.0);
      const double radians = headingDegrees_ * std::numbers::pi / 180.0;
      x_ += stepFeet / perSecond_ * std::cos(radians);
      y_ += stepFeet / perSecond_ * std::sin(radians);
      altitude_ += climbFeetPerSecond / perSecond_;
      seconds_ = static_cast<double>(++steps_) / perSecond_;
      Add();
    }
  }
  MapPoint Here() const { return MapPoint{x_ / kFeetPerArcSecond, y_ / kFeetPerArcSecond, altitude_}; }
  double Seconds() const { return seconds_; }
  FlightRecord record;

 private:
  void Add() {
    FrameSample s;
    s.frame = steps_;
    s.simSeconds = seconds_;
    s.frameSeconds = 1.0 / perSecond_;
    s.user.present = true;
    s.user.position = Here();
    s.user.headingRadians = headingDegrees_ * std::numbers::pi / 180.0;
    s.user.heightAboveGroundFeet = altitude_ - kField;
    record.samples.push_back(s);
  }
  int perSecond_;
  long steps_ = 0;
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

// A gentle turn just over the circling rate is circling; one just under it
// is not.
TEST(FlightAnalysisTest, CirclingIsTurningAtFourDegreesASecondOrMore) {
  for (const auto& [degrees, climbs] : {std::pair{4.4, 1u}, std::pair{3.6, 0u}}) {
    TrackBuilder b;
    b.record.fieldElevationFeet = kField;
    b.Fly(50, kStep, 0.0, 20.0);
    b.record.release = record::Moment{b.Seconds(), b.Here()};
    b.Fly(40, kStep, degrees, 1.0);
    b.Fly(30, kStep, 0.0, -4.0);
    EXPECT_EQ(AnalyseFlight(b.record).climbs.size(), climbs) << degrees;
  }
}

// A glide through rising air that gained height has no glide ratio.
TEST(FlightAnalysisTest, AGlideThatGainedHeightHasNoGlideRatio) {
  TrackBuilder b;
  b.record.fieldElevationFeet = kField;
  b.Fly(100, kStep, 0.0, 20.0);
  b.record.release = record::Moment{b.Seconds(), b.Here()};
  b.Fly(60, kStep, 0.0, 1.0);
  const FlightAnalysis a = AnalyseFlight(b.record);
  ASSERT_EQ(a.cruises.size(), 1u);
  EXPECT_NEAR(a.cruises[0].heightLostFeet, -60.0, 1e-9);
  EXPECT_FALSE(a.cruises[0].glideRatio);
}

// What the analysis finds does not hang on when the flight was, which way
// is north, which way round it circled or how often the track was sampled.
namespace invariants {

// A flight at 10 samples a second over two airports: right-hand circles,
// left-hand ones, a glide to the touchdown 300 ft beside the second airport's
// runway, the first airport's far behind it.
FlightRecord Flight() {
  TrackBuilder b(10);
  b.record.fieldElevationFeet = kField;
  b.record.thermalRadiusFeet = 500.0;
  b.record.towStart = record::Moment{0.0, b.Here()};
  b.Fly(100, kStep, 0.0, 20.0);
  b.record.release = record::Moment{b.Seconds(), b.Here()};
  b.Fly(30, kStep, 0.0, -4.0);
  const MapPoint entry = b.Here();
  const std::size_t circling = b.record.samples.size();
  b.Fly(80, kCircleStep, 18.0, 3.0 * kKnot);
  for (std::size_t i = circling; i < b.record.samples.size(); ++i)
    b.record.samples[i].thermals[2] = {true, entry.x, entry.y + 200.0 / kFeetPerArcSecond};
  b.Fly(60, kStep, 0.0, -5.0);
  b.Fly(40, kCircleStep, -15.0, 2.0 * kKnot);
  b.Fly(100, kStep, 0.0, -4.0);
  b.Fly(40, kCircleStep, 12.0, -3.0);
  b.Fly(200, kStep, 0.0, -4.0);
  b.record.userTouchdown = record::Moment{b.Seconds(), b.Here()};
  const MapPoint d = b.Here();
  const auto runway = [&](double north, double east) {
    return record::RunwaySegment{
        MapPoint{d.x + north / kFeetPerArcSecond, d.y + east / kFeetPerArcSecond, kField},
        MapPoint{d.x + (north + 3000.0) / kFeetPerArcSecond, d.y + east / kFeetPerArcSecond, kField}};
  };
  b.record.runways = {runway(-50000.0, 0.0), runway(-1500.0, 300.0), runway(-9000.0, -4000.0)};
  return b.record;
}

template <typename F>
FlightRecord Each(FlightRecord r, F&& point, double turnRadians, bool mirrored) {
  const auto moment = [&](std::optional<record::Moment>& m) {
    if (m) point(m->where);
  };
  moment(r.towStart);
  moment(r.release);
  moment(r.userTouchdown);
  for (record::RunwaySegment& s : r.runways) {
    point(s.first);
    point(s.second);
  }
  for (FrameSample& s : r.samples) {
    point(s.user.position);
    const double h = (mirrored ? -s.user.headingRadians : s.user.headingRadians) + turnRadians;
    s.user.headingRadians = std::fmod(h + 4.0 * std::numbers::pi, 2.0 * std::numbers::pi);
    for (record::ThermalSample& t : s.thermals) {
      MapPoint p{t.x, t.y, 0.0};
      point(p);
      t.x = p.x;
      t.y = p.y;
    }
  }
  return r;
}
// A quarter turn clockwise about a point far off: north becomes east.
FlightRecord Turned(const FlightRecord& r) {
  return Each(
      r,
      [](MapPoint& p) {
        p = MapPoint{1000.0 - p.y, p.x - 2000.0, p.altitude};
      },
      std::numbers::pi / 2.0, false);
}
FlightRecord Mirrored(const FlightRecord& r) {
  return Each(
      r, [](MapPoint& p) { p.y = -p.y; }, 0.0, true);
}
FlightRecord Shifted(FlightRecord r, double seconds) {
  for (FrameSample& s : r.samples) s.simSeconds += seconds;
  for (auto* m : {&r.towStart, &r.release, &r.userTouchdown}) {
    if (*m) (*m)->simSeconds += seconds;
  }
  return r;
}
// One sample every `seconds`: a logger keeps one a second; a long flight's
// record one every few frames, sparser than the turn rate's window.
FlightRecord Thinned(FlightRecord r, double seconds = 1.0) {
  std::vector<FrameSample> kept;
  for (const FrameSample& s : r.samples) {
    const double steps = s.simSeconds / seconds;
    if (std::abs(steps - std::round(steps)) < 1e-9) kept.push_back(s);
  }
  r.samples = std::move(kept);
  return r;
}

struct Tolerance {
  double seconds, feet, fpm, glideFeet;
};
void ExpectSame(const FlightAnalysis& a, const FlightAnalysis& b, Tolerance t, double shift = 0.0,
                bool turnsSwapped = false) {
  ASSERT_EQ(b.climbs.size(), a.climbs.size());
  for (std::size_t i = 0; i < a.climbs.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "climb " << i);
    const Climb &x = a.climbs[i], &y = b.climbs[i];
    EXPECT_NEAR(y.startSeconds, x.startSeconds + shift, t.seconds);
    EXPECT_NEAR(y.endSeconds, x.endSeconds + shift, t.seconds);
    EXPECT_NEAR(y.gainFeet, x.gainFeet, t.feet);
    EXPECT_NEAR(y.averageClimbFpm, x.averageClimbFpm, t.fpm);
    EXPECT_EQ(y.turn == x.turn, !turnsSwapped);
    EXPECT_EQ(y.thermal.has_value(), x.thermal.has_value());
    if (x.thermal && y.thermal) {
      EXPECT_NEAR(y.thermal->distanceFeet, x.thermal->distanceFeet, t.feet);
    }
  }
  ASSERT_EQ(b.cruises.size(), a.cruises.size());
  for (std::size_t i = 0; i < a.cruises.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "cruise " << i);
    EXPECT_NEAR(b.cruises[i].distanceNauticalMiles * 6076.0, a.cruises[i].distanceNauticalMiles * 6076.0, t.glideFeet);
    EXPECT_NEAR(b.cruises[i].heightLostFeet, a.cruises[i].heightLostFeet, t.feet);
  }
  EXPECT_NEAR(b.circlingSeconds, a.circlingSeconds, 2.0 * t.seconds * static_cast<double>(a.climbs.size()));
  EXPECT_NEAR(b.averageClimbFpm, a.averageClimbFpm, t.fpm);
  EXPECT_NEAR(b.freeFlightSeconds, a.freeFlightSeconds, 1e-6);
  EXPECT_NEAR(b.highestFeet, a.highestFeet, t.feet);
  ASSERT_TRUE(a.landing && b.landing);
  EXPECT_NEAR(b.landing->runwayDistanceFeet, a.landing->runwayDistanceFeet, 1e-6);
}

TEST(FlightAnalysisInvariants, ShiftedTurnedMirroredOrThinnedTheClimbsAreTheSame) {
  const FlightRecord flight = Flight();
  const FlightAnalysis a = AnalyseFlight(flight);
  // The flight as made: three circlings, the last one losing height.
  ASSERT_EQ(a.climbs.size(), 3u);
  EXPECT_EQ(a.climbs[0].turn, Turn::kRight);
  EXPECT_EQ(a.climbs[1].turn, Turn::kLeft);
  EXPECT_TRUE(a.climbs[0].thermal);
  EXPECT_LT(a.climbs[2].gainFeet, 0.0);
  // The nearest of the three runways, listed second: the touchdown is 300 ft
  // from its centre line.
  ASSERT_TRUE(a.landing);
  EXPECT_NEAR(a.landing->runwayDistanceFeet, 300.0, 1e-6);

  constexpr Tolerance kExact{1e-6, 1e-6, 1e-6, 1e-6};
  {
    SCOPED_TRACE("an hour later");
    ExpectSame(a, AnalyseFlight(Shifted(flight, 3600.0)), kExact, 3600.0);
  }
  {
    SCOPED_TRACE("turned a quarter");
    ExpectSame(a, AnalyseFlight(Turned(flight)), kExact);
  }
  {
    SCOPED_TRACE("mirrored");
    ExpectSame(a, AnalyseFlight(Mirrored(flight)), kExact, 0.0, true);
  }
  {
    // The turn rate's window reaches up to a sample less past a climb's ends,
    // so each end moves by up to a second, and the figures with it: a
    // second's climb or glide.
    SCOPED_TRACE("thinned to one sample a second");
    ExpectSame(a, AnalyseFlight(Thinned(flight)), Tolerance{1.0, 6.0, 10.0, 100.0});
  }
  {
    // Sparser than the window: the turn is read from the neighbours, so each
    // end moves by up to a sample and a half.
    SCOPED_TRACE("thinned to one sample every 1.5 s");
    ExpectSame(a, AnalyseFlight(Thinned(flight, 1.5)), Tolerance{2.25, 14.0, 15.0, 230.0});
  }
}

}  // namespace invariants

}  // namespace
}  // namespace simhost::analysis
