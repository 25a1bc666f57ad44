#include "host/world/flight_model.h"

#include <algorithm>
#include <cmath>

#include "host/world/geometry.h"

namespace host::world {
namespace {

constexpr double kFeetPerMetre = 1.0 / kMetresPerFoot;
const KeptSines kLevel{};  // a pitch of 0

double ToMetresPerSecond(double knots) { return knots * kMetresPerSecondPerKnot; }
double ToKnots(double metresPerSecond) { return metresPerSecond / kMetresPerSecondPerKnot; }

}  // namespace

double FlightModel::Airbrake() const {
  return std::isfinite(controls.airbrake) ? std::clamp(controls.airbrake, 0.0, 1.0) : 0.0;
}

void FlightModel::Step(WorldObject& aircraft, bool onGround, double seconds, const Wind& wind) {
  if (!(seconds > 0.0) || !std::isfinite(aircraft.speedKnots)) return;
  if (onGround) {
    Roll(aircraft, seconds, wind);
  } else {
    Fly(aircraft, seconds);
  }
}

void FlightModel::Touchdown(WorldObject& aircraft, const Wind& wind) {
  // Knots north and east: the airspeed along the heading and the air's own
  // movement, toward where the wind blows to.
  const double heading = aircraft.orientation.heading;
  const double north = aircraft.speedKnots * std::cos(heading) - wind.knots * std::cos(wind.fromRadians);
  const double east = aircraft.speedKnots * std::sin(heading) - wind.knots * std::sin(wind.fromRadians);
  aircraft.speedKnots = std::hypot(north, east);
  if (aircraft.speedKnots > 0.0) aircraft.orientation.heading = NormalizeRadians(std::atan2(east, north));
}

double FlightModel::GroundDragPerSpeedSquared() const {
  const double stall = polar_.StallSpeed();
  return kGravity * polar_.SinkAt(stall) / (stall * stall * stall);
}

double FlightModel::RollDeceleration(double groundSpeed, double airspeed) const {
  // Friction only while it rolls; the drag pushes as the air moves past, from
  // behind in a tailwind stronger than the roll.
  const double friction =
      groundSpeed > 0.0 ? (controls.wheelBrake ? kWheelBrake : 0.0) + kRollingResistance * kGravity : 0.0;
  const double brake = 1.0 + kAirbrakeSink * Airbrake();
  return friction + GroundDragPerSpeedSquared() * brake * airspeed * std::fabs(airspeed);
}

void FlightModel::Roll(WorldObject& aircraft, double seconds, const Wind& wind) const {
  aircraft.orientation.bank = 0.0;
  aircraft.orientation.pitch = 0.0;
  const double speed = ToMetresPerSecond(std::max(aircraft.speedKnots, 0.0));
  if (speed == 0.0) return;  // at rest: the brake holds it, and only a plug-in moves it
  const double airspeed = speed + ToMetresPerSecond(HeadwindKnots(wind, aircraft.orientation.heading));
  const double deceleration = RollDeceleration(speed, airspeed);
  const double after = std::max(0.0, speed - deceleration * seconds);
  // Stopping inside the step covers only the way to the stop.
  const double moving = after > 0.0 ? seconds : speed / deceleration;
  const double metres = 0.5 * (speed + after) * moving;
  aircraft.headingSines.For(aircraft.orientation.heading);
  aircraft.position = Advance(aircraft.position, aircraft.headingSines, kLevel, metres * kFeetPerMetre);
  aircraft.speedKnots = ToKnots(after);
}

void FlightModel::Fly(WorldObject& aircraft, double seconds) const {
  const double stall = polar_.StallSpeed();
  const double speed = std::max(ToMetresPerSecond(aircraft.speedKnots), 1.0);
  double target = controls.airspeedKnots > 0.0 ? ToMetresPerSecond(controls.airspeedKnots) : speed;
  // Below the stall the wing cannot hold the glider up: its nose drops until
  // it flies again, whatever the pilot holds.
  const bool stalled = speed < stall;
  if (stalled) target = std::max(target, stall);
  const double change = (stalled ? kStallingChange : kAirspeedChange) * seconds;
  const double after = std::clamp(target, speed - change, speed + change);

  const double bank = aircraft.orientation.bank;
  double sink = polar_.SinkInTurn(after, bank) * (1.0 + kAirbrakeSink * Airbrake());
  if (stalled) sink += stall - speed;  // the lift it lacks
  const double energy = (after * after - speed * speed) / (2.0 * kGravity);
  const double climb = -sink * seconds - energy;  // metres

  // A positive bank turns toward decreasing heading.
  const double turn = kGravity * std::tan(bank) / after * seconds;
  aircraft.orientation.heading = NormalizeRadians(aircraft.orientation.heading - turn);
  const double along = std::sqrt(std::max(after * after - sink * sink, 0.0)) * seconds;
  aircraft.headingSines.For(aircraft.orientation.heading);
  frame::Position p = Advance(aircraft.position, aircraft.headingSines, kLevel, along * kFeetPerMetre);
  p.altitude += climb * kFeetPerMetre;
  aircraft.position = p;
  aircraft.orientation.pitch = std::atan2(sink, after);  // positive: nose down, as the world counts it
  aircraft.speedKnots = ToKnots(after);
}

}  // namespace host::world
