// The soaring pilot's way home: the final glide, the circuit and the landing.
#include <algorithm>
#include <cmath>

#include "host/pilot/soaring_geometry.h"
#include "host/pilot/soaring_pilot.h"
#include "host/world/geometry.h"

namespace host::pilot {

using namespace soaring;

namespace {

// A glide's loss and time along a way `feet` long at `speed` (m/s), making
// good `ground` over the ground.
struct GlideFigures {
  double lossFeet, seconds;
};
GlideFigures GlideAt(const world::Polar& polar, double feet, double speed, double ground) {
  if (ground < 1.0) return {kInfinity, kInfinity};
  const double seconds = feet * kMetresPerFoot / ground;
  return {polar.SinkAt(speed) * seconds / kMetresPerFoot, seconds};
}

}  // namespace

// ---- home ----

double SoaringPilot::CircuitHeightFeet() const { return PlannedHeight(0, entry_); }

SoaringPilot::Glide SoaringPilot::GlideTo(const frame::Position& from, const frame::Position& to,
                                          double macCready) const {
  const Vec way = FeetBetween(from, to);
  return GlideAlong(way.n, way.e, Length(way), macCready);
}

SoaringPilot::Glide SoaringPilot::GlideAlong(double north, double east, double feet, double macCready) const {
  if (feet < 1.0) return {0.0, 0.0};
  const Vec way{north, east};
  const double bearing = BearingOf(way);
  const world::Wind wind = world_.AirWind();
  const double headwind = KnotsToMetresPerSecond(world::HeadwindKnots(wind, bearing));
  const double crosswind = KnotsToMetresPerSecond(wind.knots * std::sin(wind.fromRadians - bearing));
  const double speed = polar_.SpeedToFly(KnotsToMetresPerSecond(macCready), 0.0, headwind);
  const double ground = std::sqrt(std::max(speed * speed - crosswind * crosswind, 0.0)) - headwind;
  const GlideFigures glide = GlideAt(polar_, feet, speed, ground);
  return {glide.lossFeet, glide.seconds};
}

double SoaringPilot::FinalGlideNeedFeet(const frame::Position& from) const {
  return FinalGlideNeedFeet(from, CruiseMacCreadyKnots());
}

double SoaringPilot::FinalGlideNeedFeet(const frame::Position& from, double macCready) const {
  return home_.fieldElevationFeet + settings_.safetyHeightFeet + CircuitHeightFeet() +
         GlideRound(from, macCready).lossFeet;
}

double SoaringPilot::FinalGlideSeconds(const frame::Position& from) const {
  return GlideRound(from, CruiseMacCreadyKnots()).seconds;
}

SoaringPilot::HomeGlide SoaringPilot::PlanHomeGlide(const world::WorldObject& user) const {
  // To where it joins the circuit, short of the entry.
  const Vec way = FeetBetween(user.position, entry_);
  const double length = Length(way);
  const double feet = std::max(0.0, length - kJoinFeet);
  const double bearing = BearingOf(way);
  const world::Wind wind = world_.AirWind();
  const double headwind = KnotsToMetresPerSecond(world::HeadwindKnots(wind, bearing));
  const double crosswind = KnotsToMetresPerSecond(wind.knots * std::sin(wind.fromRadians - bearing));
  // The safety height guards against a glide worse than reckoned; the less
  // of the way is left, the less can go wrong, and at the entry it is spent.
  const double reserve = settings_.safetyHeightFeet * std::min(1.0, feet / kReserveSpentFeet);
  const double circuit = CircuitHeightFeet();
  const double height = user.position.altitude - home_.fieldElevationFeet - circuit - reserve;
  const auto groundAt = [&](double speed) {
    return std::sqrt(std::max(speed * speed - crosswind * crosswind, 0.0)) - headwind;
  };
  const double slowest = polar_.SpeedToFly(KnotsToMetresPerSecond(CruiseMacCreadyKnots()), 0.0, headwind);
  // FinalGlideNeedFeet from here, from the way, wind and speed above.
  const double glideLoss = length < 1.0 ? 0.0 : GlideAt(polar_, length, slowest, groundAt(slowest)).lossFeet;
  const double spare =
      user.position.altitude - (home_.fieldElevationFeet + settings_.safetyHeightFeet + circuit + glideLoss);
  const auto loss = [&](double speed, double airbrake) {
    const double ground = groundAt(speed);
    if (ground < 1.0) return kInfinity;
    // The air it is in goes on as the netto vario shows it, but never counts
    // for more than the polar's sink.
    const double clean = polar_.SinkAt(speed);
    const double sink = clean * (1.0 + world::FlightModel::kAirbrakeSink * airbrake) - std::clamp(netto_, 0.0, clean);
    return sink * feet / ground;
  };
  const auto seconds = [&](double speed) {
    const double ground = groundAt(speed);
    return ground < 1.0 ? kInfinity : length * kMetresPerFoot / ground;
  };
  const double fastest = std::max(slowest, kFastestKmh / 3.6);
  if (loss(slowest, 0.0) >= height || !(loss(fastest, 0.0) > 0.0)) return {spare, slowest, 0.0, seconds(slowest)};
  if (loss(fastest, 0.0) <= height) {
    // What even the fastest glide leaves: the airbrake's share of the sink;
    // the last of the way leaves what is over to the circuit, which spends
    // it on its own legs.
    if (feet < kJoinFeet) return {spare, fastest, 0.0, seconds(fastest)};
    const double clean = polar_.SinkAt(fastest);
    const double airbrake = (height / loss(fastest, 0.0) * (clean - std::clamp(netto_, 0.0, clean)) / clean - 1.0) /
                            world::FlightModel::kAirbrakeSink;
    return {spare, fastest, std::clamp(airbrake, 0.0, 1.0), seconds(fastest)};
  }
  // The loss grows with the speed past the speed to fly: halve toward it.
  double low = slowest, high = fastest;
  for (int i = 0; i < 30; ++i) {
    const double middle = 0.5 * (low + high);
    (loss(middle, 0.0) < height ? low : high) = middle;
  }
  return {spare, low, 0.0, seconds(low)};
}

// Lays out the circuit backwards from the runway and starts it afresh. Calling it during a circuit
// would put the glider back on the downwind leg.
void SoaringPilot::PlanCircuit(const frame::Position& from) {
  const world::Wind wind = world_.AirWind();
  const double firstToSecond = BearingOf(FeetBetween(home_.runwayFirst, home_.runwaySecond));
  const double secondToFirst = world::NormalizeRadians(firstToSecond + kPi);
  // Into the wind: the landing direction with the larger headwind; straight
  // across, the first end's, whatever the rounding.
  if (world::HeadwindKnots(wind, secondToFirst) > world::HeadwindKnots(wind, firstToSecond) + 0.1) {
    threshold_ = home_.runwaySecond;
    farEnd_ = home_.runwayFirst;
    landingBearing_ = secondToFirst;
  } else {
    threshold_ = home_.runwayFirst;
    farEnd_ = home_.runwaySecond;
    landingBearing_ = firstToSecond;
  }
  const Vec d = Along(landingBearing_);
  const Vec right = Along(landingBearing_ + kPi / 2.0);
  const Vec toGlider = FeetBetween(threshold_, from);
  // 1 puts the circuit to the right of the landing direction, -1 to the left, whichever side the
  // glider is on now; exactly on the centreline counts as right.
  side_ = Dot(toGlider, right) >= 0.0 ? 1.0 : -1.0;
  // Set back to full length each time, because FlyCircuit may have shortened it.
  finalLength_ = kFinalLengthFeet;
  const double length = Length(FeetBetween(threshold_, farEnd_));
  const Vec aside = (side_ * kDownwindOffsetFeet) * right;
  // The entry lies abeam the middle of the runway, the base turn finalLength_ before the threshold
  // on the same offset line.
  entry_ = Moved(Moved(threshold_, (0.5 * length) * d), aside);
  baseTurn_ = Moved(Moved(threshold_, -finalLength_ * d), aside);
  finalTurn_ = Moved(threshold_, -finalLength_ * d);
  aim_ = Moved(threshold_, kAimPastThresholdFeet * d);
  leg_ = 0;
  descending_ = false;
}

// Height over the field, worked back from the aim point: 0 is downwind, 1 base, 2 or more final.
// Each leg adds its remaining length to what the later ones need, so the plan has no step at the
// turn points.
double SoaringPilot::PlannedHeight(int leg, const frame::Position& at) const {
  const Vec d = Along(landingBearing_);
  const double toAim = std::max(0.0, Dot(FeetBetween(at, aim_), d));
  if (leg >= 2) return toAim / kFinalGlideRatio;
  const double atFinalTurn = Dot(FeetBetween(finalTurn_, aim_), d) / kFinalGlideRatio;
  const double baseLength = Length(FeetBetween(baseTurn_, finalTurn_));
  const Vec baseDirection = (1.0 / baseLength) * FeetBetween(baseTurn_, finalTurn_);
  if (leg == 1) {
    const double left = std::clamp(Dot(FeetBetween(at, finalTurn_), baseDirection), 0.0, baseLength);
    return atFinalTurn + left / kCircuitGlideRatio;
  }
  // From the entry this is half the runway plus the final length: 2000 + 3000 = 5000 ft for a 4000
  // ft runway and a 3000 ft final. Past the base turn it stays at zero.
  const double downwindLeft = std::max(0.0, Dot(FeetBetween(baseTurn_, at), d));
  return atFinalTurn + (baseLength + downwindLeft) / kCircuitGlideRatio;
}

void SoaringPilot::FlyFinalGlide(world::WorldObject& user, const Instruments& in) {
  const double dt = in.frameSeconds;
  AdvanceCourse(user);
  if (TaskLeft()) {
    // Round what is left of the task at the speed to fly; when the air
    // spends more than the glide allowed, back to cruising, on the course.
    const double shortFeet = FinalGlideNeedFeet(user.position) - user.position.altitude;
    if (shortFeet > kFinalGlideShortFeet) {
      SetMode(SoaringMode::kCruise, "the final glide falls %.0f ft short: on along the course, searching", shortFeet);
      return FlyCruise(user, in);
    }
    const double bearing = BearingOf(FeetBetween(user.position, Goal()));
    const double headwind = KnotsToMetresPerSecond(world::HeadwindKnots(world_.AirWind(), bearing));
    const double speed = polar_.SpeedToFly(KnotsToMetresPerSecond(CruiseMacCreadyKnots()), -netto_, headwind);
    SetAirspeed(speed);
    world_.userFlight->controls.airbrake = 0.0;
    return SteerHeading(user, HeadingForTrack(bearing, speed), kBankLimitDegrees * kRadiansPerDegree, dt);
  }
  if (world::HorizontalDistanceBelow(user.position, entry_, kJoinFeet)) {
    const double height = user.position.altitude - home_.fieldElevationFeet;
    SetMode(SoaringMode::kCircuit, "joins the circuit at %.0f ft over the field, %.0f ft planned", height,
            CircuitHeightFeet());
    return FlyCircuit(user, in);
  }
  const double bearing = BearingOf(FeetBetween(user.position, entry_));
  // Height to spare is spent on speed, and beyond what speed can spend, on
  // the airbrake, so that it reaches the circuit as planned.
  const HomeGlide glide = PlanHomeGlide(user);
  SetAirspeed(glide.speed);
  world_.userFlight->controls.airbrake = glide.airbrake;
  SteerHeading(user, HeadingForTrack(bearing, glide.speed), kBankLimitDegrees * kRadiansPerDegree, dt);
}

// ---- circuit and landing ----

void SoaringPilot::FlyCircuit(world::WorldObject& user, const Instruments& in) {
  const double dt = in.frameSeconds;
  const double speed = kApproachKmh / 3.6;
  const double height = user.position.altitude - home_.fieldElevationFeet;
  const double planned = PlannedHeight(leg_, user.position);
  const double bankLimit = kBankLimitDegrees * kRadiansPerDegree;
  world::FlightModel& model = *world_.userFlight;

  // Too high to join: circle down over the entry with the airbrake out.
  if (leg_ == 0 && !descending_ && height > planned + 300.0) descending_ = true;
  if (descending_) {
    if (height <= planned + 50.0) {
      descending_ = false;
    } else {
      SetAirspeed(speed);
      model.controls.airbrake = 1.0;
      if (world::HorizontalDistanceAbove(user.position, entry_, 1500.0)) {
        const double bearing = BearingOf(FeetBetween(user.position, entry_));
        return SteerHeading(user, HeadingForTrack(bearing, speed), bankLimit, dt);
      }
      return SteerBank(user, -side_ * 25.0 * kRadiansPerDegree, dt);  // turning away from the runway
    }
  }
  // Too low for the whole circuit: turn base early, as near the threshold as
  // leaves room to line up.
  if (leg_ == 0 && height < planned - 250.0 && finalLength_ > kShortFinalFeet) {
    finalLength_ = kShortFinalFeet;
    const Vec d = Along(landingBearing_);
    const Vec aside = (side_ * kDownwindOffsetFeet) * Along(landingBearing_ + kPi / 2.0);
    baseTurn_ = Moved(Moved(threshold_, -finalLength_ * d), aside);
    finalTurn_ = Moved(threshold_, -finalLength_ * d);
  }

  const frame::Position& from = leg_ == 0 ? entry_ : baseTurn_;
  const frame::Position& to = leg_ == 0 ? baseTurn_ : finalTurn_;
  const Vec leg = FeetBetween(from, to);
  const double remaining = Dot(FeetBetween(user.position, to), (1.0 / Length(leg)) * leg);
  // Turns begin about a turn's radius early.
  if (remaining < 450.0) {
    if (leg_ == 0) {
      leg_ = 1;
    } else {
      SetMode(SoaringMode::kLanding, "turns final at %.0f ft over the field", height);
      return FlyLanding(user, in);
    }
  }
  FollowLeg(user, from, to, 600.0, speed, bankLimit, dt);
  SetAirbrakeFor(user, PlannedHeight(leg_, user.position), kCircuitGlideRatio, speed);
}

void SoaringPilot::FlyLanding(world::WorldObject& user, const Instruments& in) {
  const double dt = in.frameSeconds;
  const double speed = kApproachKmh / 3.6;
  const double height = world_.HeightAboveGroundFeet(user);
  // Gentler banks near the ground; level wings for the touchdown.
  const double bankLimit = (height < 15.0 ? 3.0 : height < 60.0 ? 10.0 : 20.0) * kRadiansPerDegree;
  const frame::Position beyond = Moved(farEnd_, 5000.0 * Along(landingBearing_));
  // The crab is held down to the wheel, which kicks it straight: the track
  // stays on the centre line.
  FollowLeg(user, finalTurn_, beyond, 400.0, speed, bankLimit, dt);
  const world::FlightModel& model = *world_.userFlight;
  const double airspeed = user.speedKnots * kMetresPerSecondPerKnot;
  const double descent = polar_.SinkAt(airspeed) * (1.0 + world::FlightModel::kAirbrakeSink * model.controls.airbrake);
  // The round-out begins where taking the sink off over its time leaves the
  // wheel just clear of the ground.
  if (mode_ == SoaringMode::kLanding && height * kMetresPerFoot < kRoundOutSeconds * descent + 0.5) {
    SetMode(SoaringMode::kRoundOut, "rounds out at %.0f ft, %.0f kt, sinking %.0f ft/min", height, user.speedKnots,
            descent * kFpmPerMetrePerSecond);
  }
  if (mode_ == SoaringMode::kRoundOut && height < 2.0 * kHoldOffFeet) {
    SetMode(SoaringMode::kHoldOff, "holds off at %.0f kt", user.speedKnots);
  }
  if (mode_ == SoaringMode::kLanding) {
    SetAirspeed(speed);
    SetAirbrakeFor(user, PlannedHeight(2, user.position), kFinalGlideRatio, speed);
  } else {
    FlyFlare(height, dt);
  }
}

void SoaringPilot::FlyFlare(double heightFeet, double seconds) {
  world::FlightModel& model = *world_.userFlight;
  const double airspeed = world_.objects.User().speedKnots * kMetresPerSecondPerKnot;
  const double touchdown = kTouchdownStalls * polar_.StallSpeed();
  const double clean = polar_.SinkAt(airspeed);
  // Down toward the hold-off height while there is speed to float on; then
  // a gentle settle onto the wheel.
  const double metres = heightFeet * kMetresPerFoot;
  const bool floating = airspeed > touchdown;
  const double descent =
      floating ? (metres - kHoldOffFeet * kMetresPerFoot) / kRoundOutSeconds : std::max(0.3, metres / kRoundOutSeconds);
  // The float slows the glider at up to 1 m/s², less near the touchdown
  // speed; the airbrake gives the drag that takes, so that the float ends
  // where it should.
  const double slowing = floating ? std::clamp(0.7 * (airspeed - touchdown) + 0.2, 0.0, 1.0) : 0.0;
  const double wanted = airspeed * slowing / world::kGravity + descent;
  model.controls.airbrake = std::clamp((wanted / clean - 1.0) / world::FlightModel::kAirbrakeSink, 0.0, 1.0);
  // Back on the stick: the speed given up holds the glider off what it sinks.
  const double sink = clean * (1.0 + world::FlightModel::kAirbrakeSink * model.controls.airbrake);
  const double deceleration = std::max(0.0, (sink - descent) * world::kGravity / std::max(airspeed, 1.0));
  SetAirspeed(std::max(1.05 * polar_.StallSpeed(), airspeed - deceleration * seconds));
}

void SoaringPilot::FollowLeg(world::WorldObject& user, const frame::Position& a, const frame::Position& b,
                             double captureFeet, double airspeed, double bankLimit, double seconds) {
  const Vec leg = FeetBetween(a, b);
  const double bearing = BearingOf(leg);
  // Positive to the right of the line, which turns the track left. At captureFeet off the angle
  // reaches its 45° limit; at a quarter of that it is about 14°.
  const double offRight = Dot(FeetBetween(a, user.position), Along(bearing + kPi / 2.0));
  // Onto the line at up to 45°, the nearer the straighter.
  const double track = bearing - std::clamp(std::atan2(offRight, captureFeet), -kPi / 4.0, kPi / 4.0);
  SetAirspeed(airspeed);
  SteerHeading(user, HeadingForTrack(track, airspeed), bankLimit, seconds);
}

// Works in height over the field, as PlannedHeight does, even where FlyLanding judges its banks by
// height above the ground.
void SoaringPilot::SetAirbrakeFor(const world::WorldObject& user, double plannedHeight, double ratio, double airspeed) {
  const double height = user.position.altitude - home_.fieldElevationFeet;
  // What the planned path needs over the ground, then more or less for the error.
  const double ground = std::max(
      1.0, airspeed - KnotsToMetresPerSecond(world::HeadwindKnots(world_.AirWind(), user.orientation.heading)));
  const double clean = polar_.SinkAt(airspeed);
  // The sink that holds the slope over the ground: 25 m/s at a ratio of 10 needs 2.5 m/s.
  const double needed = ground / ratio;
  // Solves clean * (1 + kAirbrakeSink * airbrake) = needed for the airbrake. It is negative when
  // the clean glider already sinks faster than the slope asks.
  const double planned = (needed / clean - 1.0) / world::FlightModel::kAirbrakeSink;
  // 100 ft of error is worth the airbrake's full travel, so 20 ft too high adds 0.2. Too low
  // closes it, and nothing here can gain height.
  world_.userFlight->controls.airbrake = std::clamp(planned + (height - plannedHeight) / 100.0, 0.0, 1.0);
}

}  // namespace host::pilot
