// The soaring pilot in the host's flight model over flat ground at 500 ft
// with a runway running north from x 6000 to 6050 at y 6000: it finds and
// climbs a thermal, stays in it in a wind, glides home and lands on the
// runway into the wind at any frame rate.
#include "host/pilot/soaring_pilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <utility>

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

// A gliding world with a fake thermal (lifting the glider while inside its
// column and below its ceiling, its cloud at the ceiling a little north-east
// of the centre, its mark on the gauge) and a variometer whose needle creeps
// 1 ft/min a frame toward the last second's climb in steps of 60.
class Flight {
 public:
  Flight(double startX, double startY, double altitude, double heading, SoaringSettings settings, int windFrom = -1) {
    world_.terrain.SetDefaultTile({0, 0.0f, kField});
    world_.userFlight.emplace(world::Polar::Default());
    if (windFrom >= 0) {
      world_.movingAir = true;
      world_.weatherSet = true;
      world_.weather.windDirection = windFrom;
      world_.weather.windSpeed = 10;
    }
    world::WorldObject& user = User();
    user.position = {startX, startY, altitude};
    user.orientation.heading = heading;
    user.speedKnots = 55.0;
    const Home home{{6000.0, kRunwayY, kField}, {6050.0, kRunwayY, kField}, kField};
    pilot_.emplace(world_, home, std::move(settings));
  }

  // Air rising (negative: sinking) everywhere, m/s, moving the glider as a
  // plug-in's lift does.
  void SetAir(double metresPerSecond) { air_ = metresPerSecond; }

  void AddThermal(double x, double y) {
    thermal_ = {x, y};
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
      cloud_->position = {thermal_.first + 3.0, thermal_.second + 3.0, kCeiling};
    }
    {
      const meter::PluginCode counted;  // counts the pilot's allocations
      pilot_->Fly(in);
    }
    world_.Advance(seconds);
    world::WorldObject& user = User();
    if (hasThermal_ && InColumn() && user.position.altitude < kCeiling && world_.StateOf(user) == world::kAirborne) {
      user.position.altitude += kThermalLift * seconds;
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

 private:
  world::World world_;
  std::optional<SoaringPilot> pilot_;
  bool hasThermal_ = false;
  std::pair<double, double> thermal_{};
  world::WorldObject* cloud_ = nullptr;
  double now_ = 0.0;
  double air_ = 0.0;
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
    double farthest = 0.0, circlingFrom = -1.0;
    while (flight.Now() < 300.0) {
      flight.Step(1.0 / 60.0);
      if (flight.Pilot().Mode() == SoaringMode::kCircling) {
        if (circlingFrom < 0.0) circlingFrom = flight.Now();
        farthest = std::max(farthest, flight.FromThermalFeet());
      } else if (circlingFrom >= 0.0) {
        ADD_FAILURE() << windFrom << ": " << flight.Pilot().LastChange();
        break;
      }
    }
    ASSERT_GE(circlingFrom, 0.0) << windFrom;
    EXPECT_LT(circlingFrom, 30.0) << windFrom;
    EXPECT_LT(farthest, kThermalRadius) << windFrom;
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

TEST(SoaringPilot, GlidesHomeFliesACircuitAndLandsOnTheRunwayIntoTheWind) {
  struct Case {
    int windFrom;  // -1: still air
    double frameSeconds;
    bool jittered = false;
    // West of the runway's middle; by default 6 nm (360 arc-seconds) at 4000 ft.
    double westArcSeconds = 360.0, altitude = 4000.0;
    double finalAtLeast = 400.0, finalAtMost = 800.0;  // the final turn's height over the field
  };
  const Case cases[] = {
      {-1, 1.0 / 60},
      {0, 1.0 / 30},
      {0, 1.0 / 60},
      {0, 1.0 / 120},
      {90, 1.0 / 30},
      {90, 1.0 / 60},
      {90, 1.0 / 120},
      {180, 1.0 / 30},
      {180, 1.0 / 60},
      {180, 1.0 / 120},
      {270, 1.0 / 30},
      {270, 1.0 / 60},
      {270, 1.0 / 120},
      {90, 1.0 / 60, true},
      // 1000 ft over the field 2 nm out: too low for the whole circuit, it
      // turns base early onto a short final.
      {-1, 1.0 / 60, false, 120.0, 1500.0, 50.0, 400.0},
      {180, 1.0 / 60, false, 120.0, 1500.0, 50.0, 400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wind from " << c.windFrom << ", " << std::lround(1.0 / c.frameSeconds)
                                      << " frames a second" << (c.jittered ? ", jittered" : "") << ", from "
                                      << c.altitude << " ft");
    SoaringSettings settings;
    settings.homeAfterSeconds = 0.0;
    Flight flight(6025.0, kRunwayY - c.westArcSeconds, c.altitude, kPi / 2.0, settings, c.windFrom);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    // Into a south wind it lands southward, from x 6050 toward 6000; else northward.
    const bool southward = c.windFrom == 180;
    const double thresholdX = southward ? 6050.0 : 6000.0;
    SoaringMode last = flight.Pilot().Mode();
    int modesSeen = 0;
    bool touched = false;
    double touchAlong = 0, touchAside = 0, finalTurnHeight = -1, joinHeight = -1;
    double touchAirspeed = 0, touchSink = 0, groundSpeedJump = 0;
    frame::Position before = flight.User().position;
    double beforeSeconds = 0, groundSpeedBefore = 0, sinkBefore = 0;
    while (flight.Now() < 3600.0 && flight.Pilot().Mode() != SoaringMode::kAtRest) {
      const double step = c.jittered ? c.frameSeconds * jitter(random) : c.frameSeconds;
      const double airspeed = flight.User().speedKnots * kMetresPerSecondPerKnot;
      flight.Step(step);
      // Over the ground, from the positions, as a logger sees it.
      const double groundSpeed =
          world::HorizontalDistanceFeet(before, flight.User().position) * kMetresPerFoot / (flight.Now() - beforeSeconds);
      const double sink = (before.altitude - flight.User().position.altitude) * kMetresPerFoot / step;
      before = flight.User().position;
      beforeSeconds = flight.Now();
      const SoaringPilot& pilot = flight.Pilot();
      const frame::Position& p = flight.User().position;
      if (pilot.ModeChanged()) {
        EXPECT_GT(static_cast<int>(pilot.Mode()), static_cast<int>(last)) << pilot.LastChange();
        last = pilot.Mode();
        ++modesSeen;
        if (pilot.Mode() == SoaringMode::kCircuit) joinHeight = p.altitude - kField;
        if (pilot.Mode() == SoaringMode::kLanding) finalTurnHeight = p.altitude - kField;
      }
      if (touched && groundSpeedJump < 0) groundSpeedJump = std::abs(groundSpeed - groundSpeedBefore);
      if (!touched && flight.World().StateOf(flight.User()) != world::kAirborne) {
        touched = true;
        touchAirspeed = airspeed;
        touchSink = std::max(sink, sinkBefore);  // the ground cuts the last frame's short
        groundSpeedJump = -1;  // the first frame on the wheel, next
        touchAlong = std::abs(p.x - thresholdX) * kFeetPerArcSecond;
        touchAside = (p.y - kRunwayY) * kFeetPerArcSecond;
      }
      groundSpeedBefore = groundSpeed;
      sinkBefore = sink;
    }
    const frame::Position& rest = flight.User().position;
    ASSERT_TRUE(touched);
    EXPECT_EQ(modesSeen, 7) << "final glide, circuit, landing, round-out, hold-off, roll, rest";
    EXPECT_EQ(flight.Pilot().Mode(), SoaringMode::kAtRest);
    EXPECT_EQ(flight.World().StateOf(flight.User()), world::kAtRest);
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
        "wind %4d, %3ld fps%s: joined at %.0f ft, final at %.0f ft, touched down %.0f ft past the threshold, "
        "%.0f ft off the centre line, at %.2f x the stall sinking %.2f m/s, at rest after %.0f s\n",
        c.windFrom, std::lround(1.0 / c.frameSeconds), c.jittered ? " jittered" : "", joinHeight, finalTurnHeight,
        touchAlong, touchAside, touchAirspeed / stall, touchSink, flight.Now());
  }
}

}  // namespace
}  // namespace host::pilot
