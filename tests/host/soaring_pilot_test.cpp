// The soaring pilot in the host's flight model over flat ground at 500 ft
// with a runway running north from x 6000 to 6050 at y 6000: it finds and
// climbs a thermal, stays in it in a wind, glides home and lands on the
// runway into the wind at any frame rate.
#include "host/pilot/soaring_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "host/alloc_meter.h"
#include "host/world/geometry.h"

namespace host::pilot {
namespace {

using world::kFeetPerArcSecond;
using world::kMetresPerFoot;
using world::kMetresPerSecondPerKnot;

constexpr double kField = 500.0;
constexpr double kRunwayY = 6000.0;
constexpr double kThermalRadius = 3038.0;
constexpr double kThermalLift = 9.0;  // ft/s
constexpr double kCeiling = 5000.0;
constexpr double kPi = world::kTwoPi / 2.0;

// The world laid out anew about the runway's first end: turned clockwise by
// quarter turns (north becomes east), then mirrored east-west. Positions,
// headings and wind directions go through it; heights and times do not.
struct Layout {
  int quarters = 0;
  bool mirrored = false;
  static constexpr double kCentreX = 6000.0, kCentreY = kRunwayY;

  std::pair<double, double> Point(double x, double y) const {
    double n = x - kCentreX, e = y - kCentreY;
    for (int i = 0; i < quarters; ++i) n = -std::exchange(e, n);
    if (mirrored) e = -e;
    return {kCentreX + n, kCentreY + e};
  }
  double Heading(double radians) const {
    const double turned = radians + quarters * kPi / 2.0;
    return world::NormalizeRadians(mirrored ? -turned : turned);
  }
  int WindFrom(int degrees) const {
    if (degrees < 0) return degrees;
    const int turned = (degrees + 90 * quarters) % 360;
    return mirrored ? (360 - turned) % 360 : turned;
  }
};

// A gliding world with a fake thermal (lifting the glider while inside its
// column and below its ceiling, its cloud at the ceiling a little north-east
// of the centre, its mark on the gauge) and a variometer whose needle creeps
// 1 ft/min a frame toward the last second's climb in steps of 60.
class Flight {
 public:
  Flight(double startX, double startY, double altitude, double heading, SoaringSettings settings, int windFrom = -1,
         Layout layout = {})
      : layout_(layout) {
    world_.terrain.SetDefaultTile({0, 0.0f, kField});
    world_.userFlight.emplace(world::Polar::Default());
    windFrom = layout_.WindFrom(windFrom);
    if (windFrom >= 0) {
      world_.movingAir = true;
      world_.weatherSet = true;
      world_.weather.windDirection = windFrom;
      world_.weather.windSpeed = 10;
    }
    world::WorldObject& user = User();
    const auto [x, y] = layout_.Point(startX, startY);
    user.position = {x, y, altitude};
    user.orientation.heading = layout_.Heading(heading);
    user.speedKnots = 55.0;
    const auto [firstX, firstY] = layout_.Point(6000.0, kRunwayY);
    const auto [secondX, secondY] = layout_.Point(6050.0, kRunwayY);
    const Home home{{firstX, firstY, kField}, {secondX, secondY, kField}, kField};
    pilot_.emplace(world_, home, std::move(settings));
  }

  void AddThermal(double x, double y) {
    thermal_ = layout_.Point(x, y);
    cloudAt_ = layout_.Point(x + 3.0, y + 3.0);
    hasThermal_ = true;
    cloud_ = &world_.objects.Create(7);
    cloud_->model = "thermal_cloud";
  }

  // One frame of `seconds`: the pilot reads, then the world moves.
  void Step(double seconds) {
    Instruments in;
    in.simSeconds = now_;
    in.frameSeconds = seconds;
    in.needleFpm = needle_;
    if (hasThermal_) {
      in.thermals[0] = {true, thermal_.first, thermal_.second};
      // The plug-in places its cloud anew each frame; the air would carry it off.
      cloud_->position = {cloudAt_.first, cloudAt_.second, kCeiling};
    }
    {
      const meter::PluginCode counted;  // counts the pilot's allocations
      pilot_->Fly(in);
    }
    world_.Advance(seconds);
    world::WorldObject& user = User();
    if (hasThermal_ && InColumn() && user.position.altitude < kCeiling && world_.StateOf(user) == world::kAirborne) {
      user.position.altitude += lift_ * seconds;
    }
    if (world_.StateOf(user) == world::kAirborne) user.position.altitude += air_ / kMetresPerFoot * seconds;
    now_ += seconds;
    history_.push_back({now_, user.position.altitude});
    while (history_.size() > 2 && history_[1].first <= now_ - 1.0) history_.pop_front();
    if (history_.front().first <= now_ - 1.0) {
      const double climb = (user.position.altitude - history_.front().second) * 60.0;
      const double shown = 60.0 * std::round(climb / 60.0);
      const double from = needle_.value_or(0.0);
      needle_ = from + std::clamp(shown - from, -1.0, 1.0);
    }
  }

  double FromThermalFeet() {
    return world::HorizontalDistanceFeet(User().position, {thermal_.first, thermal_.second, 0.0});
  }
  bool InColumn() { return FromThermalFeet() < kThermalRadius; }
  world::WorldObject& User() { return world_.objects.User(); }
  SoaringPilot& Pilot() { return *pilot_; }
  world::World& World() { return world_; }
  double Now() const { return now_; }
  // Air rising (negative: sinking) everywhere, m/s, moving the glider as a
  // plug-in's lift does.
  void SetAir(double metresPerSecond) { air_ = metresPerSecond; }
  // The column's lift from now on, and the thermal moved (its cloud with it).
  void SetLift(double feetPerSecond) { lift_ = feetPerSecond; }
  void MoveThermal(double x, double y) {
    thermal_ = layout_.Point(x, y);
    cloudAt_ = layout_.Point(x + 3.0, y + 3.0);
  }

 private:
  Layout layout_;
  world::World world_;
  std::optional<SoaringPilot> pilot_;
  bool hasThermal_ = false;
  double lift_ = kThermalLift;
  double air_ = 0.0;
  std::pair<double, double> thermal_{}, cloudAt_{};
  world::WorldObject* cloud_ = nullptr;
  double now_ = 0.0;
  std::optional<double> needle_;
  std::deque<std::pair<double, double>> history_;
};

TEST(SoaringPilot, CruisesToACloudClimbsAndLeavesNearTheCeiling) {
  // The thermal 30 arc-seconds (3038 ft) east of the runway's middle; the
  // glider 3 nm (180 arc-seconds) north of it, heading west, high enough to
  // go there and still glide home.
  const long allocations = meter::PluginAllocations();
  Flight flight(6025.0 + 180.0, 6030.0, 3500.0, 1.5 * kPi, SoaringSettings{});
  flight.AddThermal(6025.0, 6030.0);
  double circlingFrom = 0.0, highest = 0.0;
  bool circled = false, left = false;
  while (flight.Now() < 1200.0 && !left) {
    flight.Step(1.0 / 60.0);
    const SoaringPilot& pilot = flight.Pilot();
    const double altitude = flight.User().position.altitude;
    if (pilot.ModeChanged() && pilot.Mode() == SoaringMode::kCircling && !circled) {
      circled = true;
      circlingFrom = altitude;
      EXPECT_TRUE(flight.InColumn()) << pilot.LastChange();
    }
    if (circled) highest = std::max(highest, altitude);
    if (circled && pilot.ModeChanged() && pilot.Mode() != SoaringMode::kCircling) {
      left = true;
      EXPECT_EQ(pilot.Mode(), SoaringMode::kCruise) << pilot.LastChange();
      EXPECT_GE(altitude, kCeiling - 300.0) << pilot.LastChange();
      EXPECT_NE(std::string(pilot.LastChange()).find("ceiling"), std::string::npos) << pilot.LastChange();
    }
  }
  ASSERT_TRUE(circled);
  EXPECT_TRUE(left) << "still " << SoaringModeName(flight.Pilot().Mode());
  EXPECT_GE(highest - circlingFrom, 1500.0);
  std::printf("climbed from %.0f to %.0f ft\n", circlingFrom, highest);
  EXPECT_EQ(meter::PluginAllocations(), allocations) << "Fly allocates nothing";
}

TEST(SoaringPilot, StaysInTheColumnWhileCirclingInAWind) {
  // Starting 1000 ft south of the centre, inside the column; 5 minutes of
  // 10 kt wind drift the circles 5000 ft unless they are steered back.
  for (const int windFrom : {0, 90, 180, 270}) {
    SoaringSettings settings;
    settings.homeAfterSeconds = 1e9;
    Flight flight(6025.0 - 1000.0 / kFeetPerArcSecond, 6030.0, 2600.0, 0.0, settings, windFrom);
    flight.AddThermal(6025.0, 6030.0);
    double farthest = 0.0, circlingFrom = -1.0, settled = 0.0;
    while (flight.Now() < 300.0) {
      flight.Step(1.0 / 60.0);
      if (flight.Pilot().Mode() == SoaringMode::kCircling) {
        if (circlingFrom < 0.0) circlingFrom = flight.Now();
        farthest = std::max(farthest, flight.FromThermalFeet());
        if (flight.Now() > circlingFrom + 90.0) settled = std::max(settled, flight.FromThermalFeet());
      } else if (circlingFrom >= 0.0) {
        ADD_FAILURE() << windFrom << ": " << flight.Pilot().LastChange();
        break;
      }
    }
    ASSERT_GE(circlingFrom, 0.0) << windFrom;
    EXPECT_LT(circlingFrom, 30.0) << windFrom;
    EXPECT_LT(farthest, kThermalRadius) << windFrom;
    // Its circles centred on the thermal's: never so far off that it flies back.
    EXPECT_LT(settled, 1000.0) << windFrom;
    std::printf("wind from %d: circling from %.0f s, at most %.0f ft from the centre, at %.0f ft\n", windFrom,
                circlingFrom, farthest, flight.User().position.altitude);
  }
}

TEST(SoaringPilot, FliesSlowerInRisingAirThanInSinkingAir) {
  // Cruising home, high, with no cloud about: the netto vario reads the air
  // from the total energy and the polar, and the speed to fly follows it.
  const world::Polar polar = world::Polar::Default();
  const double macCready = SoaringSettings{}.macCreadyKnots * kMetresPerSecondPerKnot;
  double slowest = 1e9, fastest = 0.0;
  for (const double air : {2.0, 0.0, -1.5}) {
    SoaringSettings settings;
    settings.homeAfterSeconds = 1e9;
    Flight flight(6025.0, kRunwayY - 600.0, 6000.0, kPi / 2.0, settings);
    flight.SetAir(air);
    double sum = 0.0;
    int frames = 0;
    while (flight.Now() < 60.0) {
      flight.Step(1.0 / 60.0);
      if (flight.Now() > 45.0) {
        sum += flight.User().speedKnots * kMetresPerSecondPerKnot;
        ++frames;
      }
    }
    ASSERT_EQ(flight.Pilot().Mode(), SoaringMode::kCruise) << flight.Pilot().LastChange();
    EXPECT_NEAR(flight.Pilot().NettoMetresPerSecond(), air, 0.05) << air;
    const double mean = sum / frames;
    EXPECT_NEAR(mean, polar.SpeedToFly(macCready, -air), 0.5) << air;
    slowest = std::min(slowest, mean);
    fastest = std::max(fastest, mean);
    std::printf("air %+.1f m/s: netto %+.2f m/s, cruising at %.0f km/h\n", air, flight.Pilot().NettoMetresPerSecond(),
                mean * 3.6);
  }
  EXPECT_GT((fastest - slowest) * 3.6, 15.0);
}

// From the west or the east, in still air, a wind from each quarter or
// straight across, at each frame rate: it touches down heading into the
// wind, past the threshold of the end the wind blows toward the glider from
// (straight across, the first end's), after a circuit on the side it came
// from, and rolls to rest on the runway.
TEST(SoaringPilot, GlidesHomeFliesACircuitAndLandsOnTheRunwayIntoTheWind) {
  struct Case {
    int windFrom;  // -1: still air
    double frameSeconds;
    bool fromEast = false;
    bool jittered = false;
    // Off the runway's middle; by default 6 nm (360 arc-seconds) at 4000 ft.
    double awayArcSeconds = 360.0, altitude = 4000.0;
    double finalAtLeast = 400.0, finalAtMost = 800.0;  // the final turn's height over the field
  };
  std::vector<Case> cases;
  for (const int windFrom : {-1, 0, 45, 90, 135, 180, 225, 270, 315}) {
    for (const double frameSeconds : {1.0 / 30, 1.0 / 60, 1.0 / 120}) {
      for (const bool fromEast : {false, true}) cases.push_back({windFrom, frameSeconds, fromEast});
    }
  }
  cases.push_back({90, 1.0 / 60, false, true});
  // 1000 ft over the field 2 nm out: too low for the whole circuit, it turns
  // base early onto a short final.
  cases.push_back({-1, 1.0 / 60, false, false, 120.0, 1500.0, 50.0, 400.0});
  cases.push_back({180, 1.0 / 60, false, false, 120.0, 1500.0, 50.0, 400.0});
  cases.push_back({45, 1.0 / 60, true, false, 120.0, 1500.0, 50.0, 400.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wind from " << c.windFrom << ", " << std::lround(1.0 / c.frameSeconds)
                                      << " frames a second" << (c.jittered ? ", jittered" : "") << ", from "
                                      << c.altitude << " ft " << (c.fromEast ? "east" : "west"));
    SoaringSettings settings;
    settings.homeAfterSeconds = 0.0;
    const double side = c.fromEast ? 1.0 : -1.0;  // east of the runway, or west
    Flight flight(6025.0, kRunwayY + side * c.awayArcSeconds, c.altitude, c.fromEast ? 1.5 * kPi : kPi / 2.0, settings,
                  c.windFrom);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    // Into a wind with a part from the south it lands southward, from x 6050
    // toward 6000; else northward.
    const bool crosswind = c.windFrom == 90 || c.windFrom == 270;
    const bool southward = c.windFrom >= 0 && std::cos(c.windFrom * kPi / 180.0) < -0.1;
    const double thresholdX = southward ? 6050.0 : 6000.0;
    SoaringMode last = flight.Pilot().Mode();
    int modesSeen = 0;
    bool touched = false;
    double touchAlong = 0, touchAside = 0, touchHeading = 0, finalTurnHeight = -1, joinHeight = -1;
    double nearestSideInCircuit = 1e9, nearestWhileDescending = 1e9, joinedAt = 1e9, joinFromEntry = -1,
           offFinalPath = 0, finalGlideAirbrake = 0;
    // Abeam the runway's middle, 3000 ft out on the side it came from.
    const frame::Position entry{6025.0, kRunwayY + side * 3000.0 / kFeetPerArcSecond, kField};
    // On final, the path down at 1 in 10 to 400 ft past the threshold.
    const double aimX = southward ? thresholdX - 400.0 / kFeetPerArcSecond : thresholdX + 400.0 / kFeetPerArcSecond;
    double touchAirspeed = 0, touchSink = 0, groundSpeedJump = 0;
    frame::Position before = flight.User().position;
    double beforeSeconds = 0, groundSpeedBefore = 0, sinkBefore = 0;
    while (flight.Now() < 3600.0 && flight.Pilot().Mode() != SoaringMode::kAtRest) {
      const double step = c.jittered ? c.frameSeconds * jitter(random) : c.frameSeconds;
      const double airspeed = flight.User().speedKnots * kMetresPerSecondPerKnot;
      flight.Step(step);
      // Over the ground, from the positions, as a logger sees it.
      const double groundSpeed = world::HorizontalDistanceFeet(before, flight.User().position) * kMetresPerFoot /
                                 (flight.Now() - beforeSeconds);
      const double sink = (before.altitude - flight.User().position.altitude) * kMetresPerFoot / step;
      before = flight.User().position;
      beforeSeconds = flight.Now();
      const SoaringPilot& pilot = flight.Pilot();
      const frame::Position& p = flight.User().position;
      if (pilot.ModeChanged()) {
        EXPECT_GT(static_cast<int>(pilot.Mode()), static_cast<int>(last)) << pilot.LastChange();
        last = pilot.Mode();
        ++modesSeen;
        if (pilot.Mode() == SoaringMode::kCircuit) {
          joinHeight = p.altitude - kField;
          joinedAt = flight.Now();
          joinFromEntry = world::HorizontalDistanceFeet(p, entry);
        }
        if (pilot.Mode() == SoaringMode::kLanding) finalTurnHeight = p.altitude - kField;
      }
      if (pilot.Mode() == SoaringMode::kFinalGlide) {
        finalGlideAirbrake = std::max(finalGlideAirbrake, flight.World().userFlight->controls.airbrake);
      }
      if (pilot.Mode() == SoaringMode::kLanding && p.altitude - kField > 50.0) {
        const double toAim = std::abs(aimX - p.x) * kFeetPerArcSecond;
        offFinalPath = std::max(offFinalPath, std::abs(p.altitude - kField - toAim / 10.0));
      }
      if (pilot.Mode() == SoaringMode::kCircuit) {
        const double aside = side * (p.y - kRunwayY) * kFeetPerArcSecond;
        nearestSideInCircuit = std::min(nearestSideInCircuit, aside);
        if (flight.Now() < joinedAt + 120.0) nearestWhileDescending = std::min(nearestWhileDescending, aside);
      }
      if (touched && groundSpeedJump < 0) groundSpeedJump = std::abs(groundSpeed - groundSpeedBefore);
      if (!touched && flight.World().StateOf(flight.User()) != world::kAirborne) {
        touched = true;
        touchAirspeed = airspeed;
        touchSink = std::max(sink, sinkBefore);  // the ground cuts the last frame's short
        groundSpeedJump = -1;                    // the first frame on the wheel, next
        touchAlong = (southward ? thresholdX - p.x : p.x - thresholdX) * kFeetPerArcSecond;
        touchAside = (p.y - kRunwayY) * kFeetPerArcSecond;
        touchHeading = flight.User().orientation.heading;
      }
      groundSpeedBefore = groundSpeed;
      sinkBefore = sink;
    }
    const frame::Position& rest = flight.User().position;
    ASSERT_TRUE(touched);
    EXPECT_EQ(modesSeen, 7) << "final glide, circuit, landing, round-out, hold-off, roll, rest";
    EXPECT_EQ(flight.Pilot().Mode(), SoaringMode::kAtRest);
    EXPECT_EQ(flight.World().StateOf(flight.User()), world::kAtRest);
    // Into the wind, within 90°: straight across, along the runway from its first end.
    const double landing = southward ? kPi : 0.0;
    EXPECT_GT(std::cos(touchHeading - landing), 0.9) << touchHeading;  // still crabbing a little across
    if (c.windFrom >= 0 && !crosswind) {
      EXPECT_GT(std::cos(touchHeading - c.windFrom * kPi / 180.0), 0.1);
    }
    // Downwind and base on the side it came from: the base leg ends about
    // 450 ft short of the centre line, where the final turn begins.
    EXPECT_GT(nearestSideInCircuit, 250.0);
    EXPECT_LT(joinFromEntry, 1500.0);
    // Joined high, it circles down over the entry turning away from the runway.
    if (joinHeight > 1500.0) {
      EXPECT_GT(nearestWhileDescending, 2000.0);
    }
    // Height to spare goes into speed first: this much needs the airbrake at
    // most a touch, where even the fastest glide cannot spend it.
    EXPECT_LT(finalGlideAirbrake, 0.1);
    EXPECT_LT(offFinalPath, 60.0);
    // Held off: on the wheel a little over the stall with the sink gone, in
    // the first third of the runway (50 arc-seconds, 5063 ft, long), the
    // ground speed carried through.
    const double stall = flight.World().userFlight->polar().StallSpeed();
    EXPECT_GE(touchAirspeed, 1.05 * stall);
    EXPECT_LE(touchAirspeed, 1.2 * stall);
    EXPECT_LE(touchSink, 1.0);
    EXPECT_LE(groundSpeedJump, 1.0 * kMetresPerSecondPerKnot);
    EXPECT_GT(touchAlong, 0.0);
    EXPECT_LT(touchAlong, 5063.0 / 3.0);
    EXPECT_LT(std::abs(touchAside), 150.0);
    EXPECT_GT(rest.x, 6000.0);
    EXPECT_LT(rest.x, 6050.0);
    EXPECT_LT(std::abs(rest.y - kRunwayY) * kFeetPerArcSecond, 150.0);
    EXPECT_GE(finalTurnHeight, c.finalAtLeast);
    EXPECT_LE(finalTurnHeight, c.finalAtMost);
    std::printf(
        "wind %4d, %3ld fps%s from the %s: joined at %.0f ft, final at %.0f ft, touched down %.0f ft past the "
        "threshold, %.0f ft off the centre line, at %.2f x the stall sinking %.2f m/s, at rest after %.0f s\n",
        c.windFrom, std::lround(1.0 / c.frameSeconds), c.jittered ? " jittered" : "", c.fromEast ? "east" : "west",
        joinHeight, finalTurnHeight, touchAlong, touchAside, touchAirspeed / stall, touchSink, flight.Now());
  }
}

// The rules it cruises and circles by, each seen where it decides.
namespace rules {

using world::kMetresPerFoot;
using world::kMetresPerSecondPerKnot;

SoaringSettings StayingOut() {
  SoaringSettings settings;
  settings.homeAfterSeconds = 1e9;
  settings.macCreadyAuto = true;
  return settings;
}

// The glider `south` feet south of the thermal's centre, inside its column.
std::unique_ptr<Flight> InTheColumn(double altitude, double south = 1000.0) {
  auto flight = std::make_unique<Flight>(6025.0 - south / kFeetPerArcSecond, 6030.0, altitude, 0.0, StayingOut());
  flight->AddThermal(6025.0, 6030.0);
  return flight;
}

// With MacCready "auto", the climb it got in a thermal, as the altitude
// before each frame shows it, is the one it expects at the next, once it
// circled more than 30 s; before that, the one it was told to start from. Its
// cruise, out of the lift, is at the speed to fly for it and the netto air.
TEST(SoaringRules, TheClimbItGotIsTheOneItExpectsNext) {
  for (const double altitude : {2600.0, kCeiling - 200.0}) {
    SCOPED_TRACE(altitude);
    const auto owned = InTheColumn(altitude);
    Flight& flight = *owned;
    double since = -1, lowest = 0, knots = 0, circled = 0;
    while (flight.Now() < 900.0) {
      const double before = flight.User().position.altitude, t = flight.Now();
      flight.Step(1.0 / 60);
      const SoaringPilot& pilot = flight.Pilot();
      if (pilot.Mode() == SoaringMode::kCircling && since < 0) {
        since = t;
        lowest = before;
      }
      if (since >= 0) lowest = std::min(lowest, before);
      if (since >= 0 && pilot.ModeChanged() && pilot.Mode() == SoaringMode::kCruise) {
        circled = t - since;
        knots = (before - lowest) / circled * kMetresPerFoot / kMetresPerSecondPerKnot;
        break;
      }
    }
    ASSERT_GT(circled, 0.0) << flight.Pilot().LastChange();
    flight.Step(1.0 / 60);
    ASSERT_EQ(flight.Pilot().Mode(), SoaringMode::kCruise);
    const double expected = circled > 30.0 ? knots : 2.0;
    EXPECT_EQ(circled > 30.0, altitude < 3000.0) << circled;
    EXPECT_NEAR(flight.Pilot().MacCreadyKnots(), expected, 1e-6) << knots << " kt in " << circled << " s";
    EXPECT_GT(std::abs(knots - 2.0), 0.5) << "the case tells the climbs apart";
    const world::Polar polar = world::Polar::Default();
    const double netto = flight.Pilot().NettoMetresPerSecond();
    const double speed = polar.SpeedToFly(expected * kMetresPerSecondPerKnot, -netto) / kMetresPerSecondPerKnot;
    EXPECT_NEAR(flight.World().userFlight->controls.airspeedKnots, speed, 0.2) << netto << " m/s netto";
  }
}

// A thermal that moves off (or is placed anew) farther than 1.15 column
// radii is left; weak lift, averaged over two minutes, below 50 ft/min is
// left, and lift above it kept.
TEST(SoaringRules, ItLeavesAThermalGoneOrWeakAndKeepsAModerateOne) {
  {
    const auto owned = InTheColumn(2600.0);
    Flight& flight = *owned;
    while (flight.Now() < 60.0) flight.Step(1.0 / 60);
    ASSERT_EQ(flight.Pilot().Mode(), SoaringMode::kCircling);
    flight.MoveThermal(6025.0 + 60.0, 6030.0);  // 6000 ft north
    flight.Step(1.0 / 60);
    EXPECT_EQ(flight.Pilot().Mode(), SoaringMode::kCruise);
    EXPECT_NE(std::string(flight.Pilot().LastChange()).find("drifted"), std::string::npos)
        << flight.Pilot().LastChange();
  }
  struct Case {
    double lift;  // ft/s, the glider's own sink in the circle about 2.6 ft/s
    bool left;
  };
  for (const Case c : {Case{3.0, true}, Case{4.2, false}}) {
    SCOPED_TRACE(c.lift);
    // At the centre it circles whatever the needle shows.
    const auto owned = InTheColumn(2600.0, 200.0);
    Flight& flight = *owned;
    flight.SetLift(c.lift);
    const double from = flight.User().position.altitude;
    bool left = false;
    while (flight.Now() < 400.0 && !left) {
      flight.Step(1.0 / 60);
      left = flight.Now() > 5.0 && flight.Pilot().Mode() != SoaringMode::kCircling;
    }
    const double fpm = (flight.User().position.altitude - from) / flight.Now() * 60.0;
    EXPECT_EQ(left, c.left) << flight.Pilot().LastChange() << "; " << fpm << " ft/min";
    if (left) {
      EXPECT_NE(std::string(flight.Pilot().LastChange()).find("weak"), std::string::npos);
    }
  }
}

// Home in time for the glide and the circuit: at the flight's length less
// the glide home's duration and 6 minutes; but while short of the glide
// home it climbs on as long as the lift holds.
TEST(SoaringRules, ItHeadsHomeInTimeButNotShortWhileItClimbs) {
  // Circling 8 nm west of the runway at 4000 ft, higher than the glide home
  // needs; and at 2600 ft, below it, with the time to go home already come.
  for (const double altitude : {4000.0, 2600.0}) {
    SCOPED_TRACE(altitude);
    SoaringSettings settings;
    settings.flightSeconds = 1000.0;
    if (altitude < 3000.0) settings.homeAfterSeconds = 30.0;
    Flight flight(6025.0 - 1000.0 / kFeetPerArcSecond, kRunwayY - 480.0, altitude, 0.0, settings);
    flight.AddThermal(6025.0, kRunwayY - 480.0);
    while (flight.Now() < 1200.0 && flight.Pilot().Mode() != SoaringMode::kFinalGlide) flight.Step(1.0 / 60);
    ASSERT_EQ(flight.Pilot().Mode(), SoaringMode::kFinalGlide) << flight.Pilot().LastChange();
    const frame::Position& p = flight.User().position;
    EXPECT_GE(p.altitude, flight.Pilot().FinalGlideNeedFeet(p) - 10.0) << flight.Pilot().LastChange();
    // The glide's plan and the final-glide computer agree on the height to spare.
    // To a millionth of a foot: a 32-bit x87 unit keeps the need wider than a
    // double, and the spare is its difference from the altitude.
    EXPECT_NEAR(flight.Pilot().PlanHomeGlide(flight.User()).spareFeet,
                p.altitude - flight.Pilot().FinalGlideNeedFeet(p), 1e-6);
    if (altitude > 3000.0) {
      // The glide as it will fly it, its spare height spent on speed.
      const double glide = flight.Pilot().PlanHomeGlide(flight.User()).seconds;
      EXPECT_GT(glide, 200.0);
      EXPECT_NEAR(flight.Now(), 1000.0 - 360.0 - glide, 1.0);
    } else {
      EXPECT_GT(flight.Now(), 100.0) << "it climbed on first";
    }
  }
}

// With no cloud in reach it cruises on toward home, faster into a headwind
// than in still air, slower with a tailwind; a cloud too far to reach high
// enough to work is not flown to.
TEST(SoaringRules, ItFliesFasterIntoTheWindAndOnlyToACloudInReach) {
  double knots[3];
  int i = 0;
  for (const int windFrom : {90, -1, 270}) {
    Flight flight(6025.0, kRunwayY - 600.0, 12000.0, kPi / 2.0, StayingOut(), windFrom);
    for (int frame = 0; frame < 60; ++frame) flight.Step(1.0 / 60);
    ASSERT_EQ(flight.Pilot().Mode(), SoaringMode::kCruise);
    knots[i++] = flight.World().userFlight->controls.airspeedKnots;
  }
  EXPECT_GT(knots[0], knots[1] + 2.0) << "into the wind";
  EXPECT_LT(knots[2], knots[1] - 2.0) << "with it";

  // 3000 ft over the field 1 nm west of the runway, heading west; the cloud
  // 14 nm farther west, where it would arrive below 1000 ft over the field:
  // it turns back east toward home, not on to the cloud.
  Flight flight(6025.0, kRunwayY - 60.0, kField + 3000.0, 1.5 * kPi, StayingOut());
  flight.AddThermal(6025.0, kRunwayY - 60.0 - 840.0);
  for (int frame = 0; frame < 60 * 60; ++frame) flight.Step(1.0 / 60);
  EXPECT_GT(flight.User().position.y, kRunwayY - 60.0) << "it turned for home";
}

}  // namespace rules

// The height the glide home needs: the field, the safety height and the
// circuit's own, and the glide to the circuit's entry, abeam the runway's
// middle 3000 ft out; in still air at the speed to fly for the MacCready
// setting and its glide ratio, more into a headwind, less with a tailwind.
TEST(SoaringPilot, TheGlideHomeNeedsTheSafetyHeightAndTheGlideAtTheSpeedToFly) {
  const double entryY = kRunwayY - 3000.0 / kFeetPerArcSecond;
  const auto west = [&](double nauticalMiles) {
    return frame::Position{6025.0, entryY - nauticalMiles * 60.0, 4000.0};
  };
  const auto pilotWith = [&](double safety, int windFrom) {
    SoaringSettings settings;
    settings.safetyHeightFeet = safety;
    return Flight(6025.0, entryY - 360.0, 4000.0, kPi / 2.0, settings, windFrom);
  };
  Flight still = pilotWith(500.0, -1);
  const world::Polar polar = world::Polar::Default();
  const double speed = polar.SpeedToFly(SoaringSettings{}.macCreadyKnots * world::kMetresPerSecondPerKnot);
  const double ratio = speed / polar.SinkAt(speed);
  const double feet = 6.0 * 6076.0;
  const double need6 = still.Pilot().FinalGlideNeedFeet(west(6.0));
  EXPECT_NEAR(still.Pilot().FinalGlideNeedFeet(west(12.0)) - need6, feet / ratio, 0.005 * feet / 30.0);
  EXPECT_NEAR(need6 - feet / ratio, kField + 500.0 + still.Pilot().CircuitHeightFeet(), 10.0);
  EXPECT_NEAR(still.Pilot().FinalGlideSeconds(west(6.0)), feet * world::kMetresPerFoot / speed, 0.5);
  Flight safer = pilotWith(1500.0, -1);
  EXPECT_NEAR(safer.Pilot().FinalGlideNeedFeet(west(6.0)) - need6, 1000.0, 1e-9);
  // The wind from the east is a headwind on the way east to the field.
  Flight headwind = pilotWith(500.0, 90), tailwind = pilotWith(500.0, 270);
  EXPECT_GT(headwind.Pilot().FinalGlideNeedFeet(west(6.0)), need6 + 100.0);
  EXPECT_LT(tailwind.Pilot().FinalGlideNeedFeet(west(6.0)), need6 - 100.0);
  EXPECT_GT(headwind.Pilot().FinalGlideSeconds(west(6.0)), still.Pilot().FinalGlideSeconds(west(6.0)) + 20.0);
}

// What a pilot does depends on where things are from each other, not on
// which way is north: the same session with the runway, the start, the
// thermal and the wind turned by each quarter turn flies the same modes at
// the same moments and lands at the same place, turned. Mirrored east-west, a
// flight without circling (the pilot circles to the left, whichever world)
// lands at the same place mirrored, its circuit on the other side.
TEST(SoaringPilot, TheWorldTurnedOrMirroredFliesTheSameFlight) {
  struct Story {
    std::vector<std::pair<SoaringMode, double>> changes;
    frame::Position touchdown{}, rest{};
  };
  const auto fly = [](bool thermal, Layout layout) {
    SoaringSettings settings;
    settings.homeAfterSeconds = thermal ? 500.0 : 0.0;
    // 3 nm north of the thermal, east of the runway's middle; or 4 nm west
    // of the runway at 3000 ft.
    Flight flight = thermal ? Flight(6025.0 + 180.0, 6030.0, 3500.0, 1.5 * kPi, settings, 200, layout)
                            : Flight(6025.0, kRunwayY - 240.0, 3000.0, kPi / 2.0, settings, 200, layout);
    if (thermal) flight.AddThermal(6025.0, 6030.0);
    Story story;
    bool touched = false;
    while (flight.Now() < 3600.0 && flight.Pilot().Mode() != SoaringMode::kAtRest) {
      flight.Step(1.0 / 60);
      if (flight.Pilot().ModeChanged()) story.changes.push_back({flight.Pilot().Mode(), flight.Now()});
      if (!touched && flight.World().StateOf(flight.User()) != world::kAirborne) {
        touched = true;
        story.touchdown = flight.User().position;
      }
    }
    story.rest = flight.User().position;
    return story;
  };
  const auto same = [](const Story& base, const Story& other, const Layout& layout) {
    ASSERT_EQ(other.changes.size(), base.changes.size());
    for (std::size_t i = 0; i < base.changes.size(); ++i) {
      EXPECT_EQ(other.changes[i].first, base.changes[i].first) << i;
      EXPECT_NEAR(other.changes[i].second, base.changes[i].second, 1.0) << i;
    }
    for (const auto& [at, seen] : {std::pair{base.touchdown, other.touchdown}, std::pair{base.rest, other.rest}}) {
      const auto [x, y] = layout.Point(at.x, at.y);
      EXPECT_LT(world::HorizontalDistanceFeet({x, y, 0.0}, seen), 20.0);
    }
  };
  const Story climbing = fly(true, {});
  ASSERT_EQ(climbing.changes.size(), 10u)
      << "circles, leaves, home to the circuit, the landing, the round-out, the hold-off, the roll, rest, and "
         "two courses taken in cruise";
  EXPECT_EQ(climbing.changes[0].first, SoaringMode::kCruise) << "the course to the cloud";
  EXPECT_EQ(climbing.changes[1].first, SoaringMode::kCircling);
  for (const int quarters : {1, 2, 3}) {
    SCOPED_TRACE(::testing::Message() << quarters << " quarter turns");
    same(climbing, fly(true, {quarters}), {quarters});
  }
  const Story gliding = fly(false, {});
  for (const Layout layout : {Layout{0, true}, Layout{1, true}}) {
    SCOPED_TRACE(::testing::Message() << layout.quarters << " quarter turns, mirrored");
    same(gliding, fly(false, layout), layout);
  }
}

}  // namespace
}  // namespace host::pilot
