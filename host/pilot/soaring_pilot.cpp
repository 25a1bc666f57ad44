#include "host/pilot/soaring_pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "host/pilot/soaring_geometry.h"
#include "host/world/geometry.h"

namespace host::pilot {

using namespace soaring;

const char* SoaringModeName(SoaringMode mode) {
  switch (mode) {
    case SoaringMode::kCruise:
      return "cruise";
    case SoaringMode::kCircling:
      return "circling";
    case SoaringMode::kFinalGlide:
      return "final glide";
    case SoaringMode::kCircuit:
      return "circuit";
    case SoaringMode::kLanding:
      return "landing";
    case SoaringMode::kRoundOut:
      return "round-out";
    case SoaringMode::kHoldOff:
      return "hold-off";
    case SoaringMode::kLandingRoll:
      return "landing roll";
    case SoaringMode::kAtRest:
      return "at rest";
  }
  return "unknown";
}

SoaringPilot::SoaringPilot(world::World& world, Home home, SoaringSettings settings)
    : world_(world), home_(home), settings_(std::move(settings)), polar_(world.userFlight->polar()) {
  const world::WorldObject& user = world_.objects.User();
  PlanCircuit(user.position);
  PlanCourse();
  openField_.name = "the open ground ahead";
  if (world_.StateOf(user) == world::kAtRest) mode_ = SoaringMode::kAtRest;
  std::snprintf(lastChange_.data(), lastChange_.size(), "starts in %s", SoaringModeName(mode_));
}

void SoaringPilot::SetMode(SoaringMode mode, const char* format, ...) {
  mode_ = mode;
  modeChanged_ = true;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(lastChange_.data(), lastChange_.size(), format, arguments);
  va_end(arguments);
}

void SoaringPilot::Fly(const Instruments& in) {
  modeChanged_ = false;
  courseNews_ = false;
  world::WorldObject& user = world_.objects.User();
  world::FlightModel& model = *world_.userFlight;
  const bool airborne = world_.StateOf(user) == world::kAirborne;
  ReadNetto(user, in);

  if (!airborne && mode_ != SoaringMode::kLandingRoll && mode_ != SoaringMode::kAtRest) {
    const double past = Dot(FeetBetween(threshold_, user.position), Along(landingBearing_));
    const double airspeed = user.speedKnots + world::HeadwindKnots(world_.AirWind(), user.orientation.heading);
    SetMode(SoaringMode::kLandingRoll,
            "touches down %.0f ft past the threshold at %.0f kt (%.2f x the stall), %.0f kt over the ground", past,
            airspeed, airspeed * kMetresPerSecondPerKnot / polar_.StallSpeed(), user.speedKnots);
  }
  if (mode_ == SoaringMode::kLandingRoll && world_.StateOf(user) == world::kAtRest) {
    const double past = Dot(FeetBetween(threshold_, user.position), Along(landingBearing_));
    SetMode(SoaringMode::kAtRest, "comes to rest %.0f ft past the threshold", past);
  }

  switch (mode_) {
    case SoaringMode::kCruise:
      FlyCruise(user, in);
      break;
    case SoaringMode::kCircling:
      FlyCircling(user, in);
      break;
    case SoaringMode::kFinalGlide:
      FlyFinalGlide(user, in);
      break;
    case SoaringMode::kCircuit:
      FlyCircuit(user, in);
      break;
    case SoaringMode::kLanding:
    case SoaringMode::kRoundOut:
    case SoaringMode::kHoldOff:
      FlyLanding(user, in);
      break;
    case SoaringMode::kLandingRoll:
    case SoaringMode::kAtRest:
      user.orientation.bank = 0.0;
      model.controls.airbrake = 1.0;
      model.controls.wheelBrake = true;
      model.controls.airspeedKnots = 0.0;
      break;
  }
}

// ---- cruise and circling ----

bool SoaringPilot::IsCloud(const world::WorldObject& object) const {
  if (object.isUser) return false;
  for (const std::string& model : settings_.cloudModels) {
    if (object.model == model) return true;
  }
  return false;
}

SoaringPilot::Thermal SoaringPilot::CloudThermal(const world::WorldObject& cloud, const Instruments& in) const {
  Thermal thermal{cloud.position, cloud.position.altitude, cloud.id};
  // The gauge's mark nearest the cloud is its thermal's centre; the cloud
  // itself hangs a little off it.
  double nearest = settings_.thermalRadiusFeet;
  for (const ThermalMark& mark : in.thermals) {
    if (!mark.active) continue;
    const frame::Position at{mark.x, mark.y, cloud.position.altitude};
    if (!world::HorizontalDistanceBelow(at, cloud.position, nearest)) continue;
    const double distance = world::HorizontalDistanceFeet(at, cloud.position);
    if (distance < nearest) {
      nearest = distance;
      thermal.centre = at;
    }
  }
  return thermal;
}

bool SoaringPilot::Climbed(const Thermal& thermal) const {
  for (std::size_t i = 0; i < climbedCount_; ++i) {
    if (world::HorizontalDistanceBelow(thermal.centre, climbed_[i], settings_.thermalRadiusFeet)) return true;
  }
  return false;
}

bool SoaringPilot::JustLeft(const Thermal& thermal, double altitude) const {
  if (!hasLeft_ || altitude <= left_.ceilingFeet - kJustLeftMarginFeet) return false;
  if (thermal.cloudId != 0 && thermal.cloudId == left_.cloudId) return true;
  return world::HorizontalDistanceBelow(thermal.centre, left_.centre, settings_.thermalRadiusFeet);
}

bool SoaringPilot::BestCloud(const world::WorldObject& user, const Instruments& in, Thermal& out) const {
  const world::Wind wind = world_.AirWind();
  const double upwindWeight = 0.3 * std::min(1.0, wind.knots / 10.0);
  const double altitude = user.position.altitude;
  const Vec upwindUnit = Along(wind.fromRadians);
  double best = kInfinity, fallback = kInfinity;
  Thermal fallbackThermal{};
  // On a task, once it has had its first climb: new clouds along the
  // course, unless it is low and any lift will do.
  const bool courseOnly =
      TaskLeft() && (next_ > 0 || climbedCount_ > 0) && altitude > home_.fieldElevationFeet + kLowFeet;
  const frame::Position goal = Goal();
  for (const auto& [id, object] : world_.objects.All()) {
    if (!IsCloud(*object)) continue;
    const Thermal thermal = CloudThermal(*object, in);
    // One climbed in before is behind it on the task, whatever the corridor says.
    if (courseOnly && (Climbed(thermal) || !OnCourse(user, thermal.centre))) continue;
    const Vec way = FeetBetween(user.position, thermal.centre);
    const double distance = Length(way);
    const Glide there = GlideAlong(way.n, way.e, distance, CruiseMacCreadyKnots());
    // Reachable when it gets there high enough to work the thermal: its lift
    // holds only well above the ground.
    if (altitude - there.lossFeet < home_.fieldElevationFeet + kArrivalHeightFeet) continue;
    // Near, and upwind: a climb there drifts back toward where it started.
    const double upwind = distance > 0 ? Dot(way, upwindUnit) / distance : 0.0;
    // On a task: the way round by it, and a little for the way there.
    const double detour = distance + world::HorizontalDistanceFeet(thermal.centre, goal) -
                          world::HorizontalDistanceFeet(user.position, goal);
    const double score = TaskLeft() ? detour + 0.5 * distance : distance * (1.0 - upwindWeight * upwind);
    // Worth the way when it gets there low enough to climb; the one it flies
    // to stays so, or it would turn back and forth as it sinks and climbs.
    const bool current = hasTarget_ && target_.cloudId == thermal.cloudId;
    const bool useful = !JustLeft(thermal, altitude) &&
                        (current || altitude - there.lossFeet < thermal.ceilingFeet - kJustLeftMarginFeet);
    // The present target keeps its place unless another is clearly better.
    // A thermal not yet climbed in is worth a longer way: the afternoon's
    // climbs spread over the field rather than back and forth between two.
    const double fresh = Climbed(thermal) ? score + kClimbedAgainFeet : score;
    const double kept = current ? 0.8 * fresh : fresh;
    if (useful && kept < best) {
      best = kept;
      out = thermal;
    } else if (!useful && kept < fallback && distance > kPassedFeet) {
      // One it cannot climb in is only a way point: once there, it flies on
      // rather than turning back to it.
      fallback = kept;
      fallbackThermal = thermal;
    }
  }
  if (best < kInfinity) return true;
  if (fallback < kInfinity) out = fallbackThermal;
  return fallback < kInfinity;
}

bool SoaringPilot::ThermalHere(const world::WorldObject& user, const Instruments& in, Thermal& out) const {
  if (!in.needleFpm || *in.needleFpm <= kClimbToCircleFpm) return false;
  const double altitude = user.position.altitude;
  const auto usable = [&](const Thermal& thermal) {
    // Lift crossed on the way to another cloud is taken when it is new, or
    // when the glider is low; a column climbed in before is only flown through.
    const bool wanted = !Climbed(thermal) || altitude < home_.fieldElevationFeet + kLowFeet ||
                        (hasTarget_ && world::HorizontalDistanceBelow(thermal.centre, target_.centre, 1.0));
    return world::HorizontalDistanceBelow(user.position, thermal.centre, settings_.thermalRadiusFeet) &&
           altitude < thermal.ceilingFeet - kLeaveBelowCeilingFeet && !JustLeft(thermal, altitude) && wanted;
  };
  for (const auto& [id, object] : world_.objects.All()) {
    if (!IsCloud(*object)) continue;
    const Thermal thermal = CloudThermal(*object, in);
    if (usable(thermal)) {
      out = thermal;
      return true;
    }
  }
  for (const ThermalMark& mark : in.thermals) {
    if (!mark.active) continue;
    const Thermal thermal{{mark.x, mark.y, altitude}, kInfinity, 0};
    if (usable(thermal)) {
      out = thermal;
      return true;
    }
  }
  return false;
}

bool SoaringPilot::TimeToGoHome(const world::WorldObject& user, const Instruments& in) const {
  // A task ends in time by landing out (TaskTimeUp), not by a glide home.
  if (!settings_.course.empty()) return false;
  const double homeAfter = settings_.homeAfterSeconds
                               ? *settings_.homeAfterSeconds
                               : settings_.flightSeconds - (PlanHomeGlide(user).seconds + kCircuitAndLandingSeconds);
  return in.simSeconds >= homeAfter;
}

void SoaringPilot::StartFinalGlide(const world::WorldObject& user, const char* why) {
  // Round a task the circuit is planned where it finishes, from the side it comes.
  if (TaskLeft()) {
    const Glide round = GlideRound(user.position, CruiseMacCreadyKnots());
    SetMode(SoaringMode::kFinalGlide, "final glide (%s) from %.0f ft, %.0f ft to spare, %.0f min to the circuit", why,
            user.position.altitude, user.position.altitude - FinalGlideNeedFeet(user.position), round.seconds / 60.0);
    return;
  }
  PlanCircuit(user.position);
  const HomeGlide glide = PlanHomeGlide(user);
  SetMode(SoaringMode::kFinalGlide, "final glide (%s) from %.0f ft, %.0f ft to spare, flies %.0f km/h%s", why,
          user.position.altitude, glide.spareFeet, glide.speed * 3.6,
          glide.airbrake > 0.0 ? " with the airbrake out" : "");
}

void SoaringPilot::FlyCruise(world::WorldObject& user, const Instruments& in) {
  const double dt = in.frameSeconds;
  AdvanceCourse(user);
  if (!settings_.course.empty() && outlanding_ == nullptr) {
    if (!TaskLeft()) {
      StartFinalGlide(user, "task done");
      return FlyFinalGlide(user, in);
    }
    if (user.position.altitude >= FinalGlideNeedFeet(user.position)) {
      StartFinalGlide(user, "round the task");
      return FlyFinalGlide(user, in);
    }
  }
  // Home in time, or, with no cloud in reach, while the height left is only
  // just what the glide home needs.
  Thermal best{};
  const bool had = hasTarget_;
  const Thermal before = target_;
  hasTarget_ = BestCloud(user, in, best);
  // A course just taken is held a while, so that two near-equal choices do
  // not take turns.
  if (hasTarget_ && had && best.cloudId != before.cloudId && in.simSeconds - targetSince_ < kHoldTargetSeconds) {
    best = before;
  }
  if (hasTarget_) target_ = best;
  if (OnTask() && ((!hasTarget_ && LandOutNow(user)) || (TaskTimeUp(in) && LandOutAnyway(user, "time")))) {
    return FlyFinalGlide(user, in);
  }
  const bool late = TimeToGoHome(user, in);
  if (late || (!OnTask() && !hasTarget_ && user.position.altitude < FinalGlideNeedFeet(user.position) + 100.0)) {
    StartFinalGlide(user, late ? "time" : "low");
    return FlyFinalGlide(user, in);
  }
  // A new course is a decision, and it says why.
  if (hasTarget_ && (!had || target_.cloudId != before.cloudId)) {
    const Vec way = FeetBetween(user.position, target_.centre);
    const char* why = !had ? "the best in reach"
                      : world::HorizontalDistanceBelow(user.position, before.centre, kPassedFeet)
                          ? "the last one reached"
                          : "clearly better than the last";
    targetSince_ = in.simSeconds;
    SetMode(SoaringMode::kCruise, "heads for the cloud %.1f nm %03.0f\u00b0 away, %s", Length(way) / 6076.0,
            std::fmod(std::round(BearingOf(way) / kRadiansPerDegree), 360.0), why);
  } else if (!hasTarget_ && had) {
    SetMode(SoaringMode::kCruise, OnTask() ? "no cloud along the course: on along it, searching"
                                           : "no cloud worth the way: on toward the field, searching");
  }

  Thermal here{};
  const bool inLift = ThermalHere(user, in, here);
  // Below where it would leave again, so that it does not circle and leave by turns.
  const bool atCentre = hasTarget_ && world::HorizontalDistanceBelow(user.position, target_.centre, 400.0) &&
                        user.position.altitude < target_.ceilingFeet - kJustLeftMarginFeet;
  if (inLift || atCentre) {
    circled_ = inLift ? here : target_;
    repositioning_ = false;
    lowestHere_ = user.position.altitude;
    circlingSince_ = highestSince_ = in.simSeconds;
    highestHere_ = user.position.altitude;
    windowStartSeconds_ = in.simSeconds;
    windowStartAltitude_ = user.position.altitude;
    if (inLift) {
      SetMode(SoaringMode::kCircling, "circles in %.0f ft/min of climb at %.0f ft", *in.needleFpm,
              user.position.altitude);
    } else {
      SetMode(SoaringMode::kCircling, "circles at the thermal's centre at %.0f ft", user.position.altitude);
    }
    return FlyCircling(user, in);
  }

  // With no cloud in reach, search on the way home.
  const frame::Position goal = hasTarget_ ? target_.centre : Goal();
  const double bearing = BearingOf(FeetBetween(user.position, goal));
  const double headwind = KnotsToMetresPerSecond(world::HeadwindKnots(world_.AirWind(), bearing));
  // Slower where the air rises, faster where it sinks: the speed to fly for
  // the air it is in.
  const double speed = polar_.SpeedToFly(KnotsToMetresPerSecond(CruiseMacCreadyKnots()), -netto_, headwind);
  SetAirspeed(speed);
  world_.userFlight->controls.airbrake = 0.0;
  SteerHeading(user, HeadingForTrack(bearing, speed), kBankLimitDegrees * kRadiansPerDegree, dt);
}

void SoaringPilot::ReadNetto(const world::WorldObject& user, const Instruments& in) {
  const world::FlightModel& model = *world_.userFlight;
  const double airspeed = user.speedKnots * kMetresPerSecondPerKnot;
  const double energy = user.position.altitude * kMetresPerFoot + airspeed * airspeed / (2.0 * world::kGravity);
  const double seconds = in.simSeconds - energySeconds_;
  if (world_.StateOf(user) != world::kAirborne) {
    nettoRead_ = false;
  } else if (nettoRead_ && seconds > 0.0) {
    // What the glider gained over what its polar says it lost is the air's.
    const double air = (energy - energyMetres_) / seconds + ownSink_;
    if (std::abs(air) < 20.0) netto_ += (air - netto_) * std::min(1.0, seconds / kNettoSeconds);
  } else {
    nettoRead_ = true;
  }
  energyMetres_ = energy;
  energySeconds_ = in.simSeconds;
  ownSink_ = polar_.SinkInTurn(airspeed, user.orientation.bank) *
             (1.0 + world::FlightModel::kAirbrakeSink * std::clamp(model.controls.airbrake, 0.0, 1.0));
}

void SoaringPilot::FlyCircling(world::WorldObject& user, const Instruments& in) {
  const double dt = in.frameSeconds;
  const double altitude = user.position.altitude;
  AdvanceCourse(user);
  // The marks and the cloud may have been placed anew.
  if (const world::WorldObject* cloud = world_.objects.FindById(circled_.cloudId);
      cloud != nullptr && IsCloud(*cloud)) {
    circled_ = CloudThermal(*cloud, in);
  }

  const auto leave = [&](const char* format, double value) {
    // The climbs it got are what it expects next: the speed to fly follows.
    const double circled = in.simSeconds - circlingSince_;
    if (circled > 30.0 && altitude > lowestHere_) {
      climbedFeet_ += altitude - lowestHere_;
      climbedSeconds_ += circled;
    }
    hasLeft_ = true;
    left_ = circled_;
    if (!Climbed(circled_) && climbedCount_ < climbed_.size()) climbed_[climbedCount_++] = circled_.centre;
    if (!std::isfinite(left_.ceilingFeet)) left_.ceilingFeet = altitude;
    SetMode(SoaringMode::kCruise, format, value, altitude);
  };
  const double expectedFpm = CruiseMacCreadyKnots() * kMetresPerSecondPerKnot * kFpmPerMetrePerSecond;
  lowestHere_ = std::min(lowestHere_, altitude);
  // Home in time; but while it is still short of the glide home, it climbs on
  // as long as the lift holds.
  const bool climbing = in.needleFpm && *in.needleFpm > 0.0;
  if (TimeToGoHome(user, in) && (altitude >= FinalGlideNeedFeet(user.position) || !climbing)) {
    StartFinalGlide(user, "time");
    return FlyFinalGlide(user, in);
  }
  if (OnTask() && TaskTimeUp(in)) {
    leave("leaves the thermal at %.0f ft: the flight's time is nearly up, at %.0f ft", altitude);
    LandOutAnyway(user, "time");
    return FlyFinalGlide(user, in);
  }
  // The glide is reckoned with the MacCready this climb makes once it counts.
  const double circled = in.simSeconds - circlingSince_;
  const bool counts = circled > 30.0 && altitude > lowestHere_;
  const double macCready = MacCreadyWith(counts ? altitude - lowestHere_ : 0.0, counts ? circled : 0.0);
  if (OnTask() && altitude >= FinalGlideNeedFeet(user.position, macCready)) {
    leave("leaves the thermal at %.0f ft for the final glide, at %.0f ft", altitude);
    StartFinalGlide(user, TaskLeft() ? "round the task" : "task done");
    return FlyFinalGlide(user, in);
  }
  if (altitude >= circled_.ceilingFeet - kLeaveBelowCeilingFeet) {
    return leave("leaves the thermal near its ceiling of %.0f ft at %.0f ft", circled_.ceilingFeet);
  }
  // Where the lift ends, with no cloud to show it, the circles stop
  // gaining: no new height for a while is the top.
  if (altitude > highestHere_ + kNoClimbFeet) {
    highestHere_ = altitude;
    highestSince_ = in.simSeconds;
  }
  if (!std::isfinite(circled_.ceilingFeet) && in.simSeconds - highestSince_ >= kNoClimbSeconds) {
    return leave("leaves where the lift ends, no higher than %.0f ft for 20 s, at %.0f ft", highestHere_);
  }
  const double fromCentre = world::HorizontalDistanceFeet(user.position, circled_.centre);
  if (fromCentre > 1.15 * settings_.thermalRadiusFeet) {
    return leave("drifted %.0f ft from the thermal's centre at %.0f ft", fromCentre);
  }
  // A climb slower than it expects is left, once it has climbed a useful
  // height in it, for a thermal it has not yet tried.
  if (in.needleFpm && *in.needleFpm < expectedFpm && altitude - lowestHere_ >= kPartialClimbFeet) {
    Thermal next{};
    if (BestCloud(user, in, next) && !Climbed(next) &&
        world::HorizontalDistanceAtLeast(next.centre, circled_.centre, settings_.thermalRadiusFeet)) {
      return leave("leaves a climb of %.0f ft/min for a thermal not yet tried, at %.0f ft", *in.needleFpm);
    }
  }
  // Weak lift is judged on the climb averaged over a while, as a vario's
  // averager shows it: the needle swings with every gust of the column.
  const double weakFpm = std::min(0.5 * expectedFpm, kWeakestClimbFpm);
  if (in.simSeconds - windowStartSeconds_ >= kWeakClimbSeconds) {
    const double fpm = (altitude - windowStartAltitude_) / (in.simSeconds - windowStartSeconds_) * 60.0;
    if (fpm < weakFpm) return leave("leaves weak lift of %.0f ft/min at %.0f ft", fpm);
    windowStartSeconds_ = in.simSeconds;
    windowStartAltitude_ = altitude;
  }

  const double speed = CirclingSpeed();
  SetAirspeed(speed);
  world_.userFlight->controls.airbrake = 0.0;
  // Far off the centre: straight back to it first.
  if (fromCentre > 1200.0) repositioning_ = true;
  if (repositioning_ && fromCentre < 400.0) repositioning_ = false;
  if (repositioning_) {
    const double bearing = BearingOf(FeetBetween(user.position, circled_.centre));
    return SteerHeading(user, HeadingForTrack(bearing, speed), kBankLimitDegrees * kRadiansPerDegree, dt);
  }
  // A steady left turn whose centre drifts with the air; the thermal stays
  // with the ground. Widening the turn while heading toward the thermal's
  // centre and tightening it while heading away moves the circle back.
  const double bank = kCircleBankDegrees * kRadiansPerDegree;
  const double radius = speed * speed / (world::kGravity * std::tan(bank)) / kMetresPerFoot;
  const double heading = user.orientation.heading;
  const Vec toCircleCentre = radius * Along(heading - kPi / 2.0);
  const Vec offset = FeetBetween(user.position, circled_.centre) - toCircleCentre;
  const double correction = std::clamp(Dot(offset, Along(heading)) / 40.0, -15.0, 15.0) * kRadiansPerDegree;
  SteerBank(user, bank - correction, dt);
}

double SoaringPilot::CruiseMacCreadyKnots() const { return MacCreadyWith(0.0, 0.0); }

double SoaringPilot::MacCreadyWith(double feet, double seconds) const {
  const double totalSeconds = climbedSeconds_ + seconds;
  if (!settings_.macCreadyAuto || totalSeconds <= 0.0) return settings_.macCreadyKnots;
  const double knots = (climbedFeet_ + feet) / totalSeconds * kMetresPerFoot / kMetresPerSecondPerKnot;
  return std::clamp(knots, kLeastMacCreadyKnots, kMostMacCreadyKnots);
}

double SoaringPilot::CirclingSpeed() const {
  // The least sink, or a little over the stall in the bank if that is higher.
  const double loadFactor = 1.0 / std::cos(kCircleBankDegrees * kRadiansPerDegree);
  const double floor = polar_.StallSpeed() * std::sqrt(loadFactor) * 1.1;
  return std::max(polar_.MinSinkSpeed(), floor) + 5.0 / 3.6;
}

// ---- steering ----

double SoaringPilot::HeadingForTrack(double track, double airspeed) const {
  const world::Wind wind = world_.AirWind();
  if (wind.knots == 0.0 || airspeed <= 0.0) return world::NormalizeRadians(track);
  // The air moves toward where the wind blows to; head into its part across the track.
  const Vec air = KnotsToMetresPerSecond(wind.knots) * Along(wind.fromRadians + kPi);
  const double across = Dot(air, Along(track + kPi / 2.0));
  return world::NormalizeRadians(track - std::asin(std::clamp(across / airspeed, -0.9, 0.9)));
}

void SoaringPilot::SteerHeading(world::WorldObject& user, double heading, double bankLimit, double seconds) {
  // A positive bank turns toward decreasing heading.
  const double error = HeadingError(user.orientation.heading, heading);
  SteerBank(user, std::clamp(-1.2 * error, -bankLimit, bankLimit), seconds);
}

void SoaringPilot::SteerBank(world::WorldObject& user, double bank, double seconds) {
  const double step = kBankRateDegrees * kRadiansPerDegree * std::max(seconds, 0.0);
  const double now = user.orientation.bank;
  user.orientation.bank = now + std::clamp(bank - now, -step, step);
}

void SoaringPilot::SetAirspeed(double metresPerSecond) {
  world_.userFlight->controls.airspeedKnots = metresPerSecond / kMetresPerSecondPerKnot;
}

}  // namespace host::pilot
