// The user's glider as a point mass in the air: the polar gives its sink for
// its airspeed and bank, the bank turns it, airspeed is paid for in height
// and height in airspeed. On the ground it rolls over the ground: its wheel's
// resistance and its brake slow the ground speed, its drag the airspeed, to
// rest. What a plug-in sets wins: a speed set through the host's services
// moves the aircraft as before for that frame (the tow), and the model carries
// on from wherever a plug-in put it (a thermal's lift).
#pragma once

#include "host/world/air.h"
#include "host/world/objects.h"
#include "host/world/polar.h"

namespace host::world {

// What the pilot holds.
struct GliderControls {
  double airspeedKnots = 0.0;  // the airspeed flown at; 0 keeps the present one
  double airbrake = 0.0;       // 0 closed to 1 fully out: up to four times the sink
  bool wheelBrake = true;      // on the ground
};

class FlightModel {
 public:
  // About what a glider's wheel brake gives, the rolling resistance of its
  // wheel (together a quarter of g), and how fast a pitch change trades
  // height for airspeed.
  static constexpr double kWheelBrake = 2.0;          // m/s²
  static constexpr double kRollingResistance = 0.05;  // of g
  static constexpr double kAirspeedChange = 1.5;      // m/s², at most
  static constexpr double kStallingChange = 4.0;      // m/s², the nose dropping below the stall
  static constexpr double kAirbrakeSink = 3.0;        // times the clean sink, fully out

  explicit FlightModel(Polar polar) : polar_(polar) {}

  const Polar& polar() const { return polar_; }
  GliderControls controls;

  // Moves the aircraft through `seconds` in still air (the air's own movement
  // is the world's) or along the ground through `wind`; `onGround` as the
  // world sees it before the move. In the air its speed is the airspeed, on
  // the ground the ground speed along its heading.
  void Step(WorldObject& aircraft, bool onGround, double seconds, const Wind& wind = {});
  // The wheel meets the ground: the speed becomes the ground speed, the air's
  // movement included, and the wheel turns the nose onto the track (a crab
  // kicked straight).
  static void Touchdown(WorldObject& aircraft, const Wind& wind);
  // The drag on the ground, m/s² for an airspeed of 1 m/s, airbrake closed:
  // the wing's at the stall, which falls with the square of the airspeed.
  double GroundDragPerSpeedSquared() const;
  // The deceleration along the ground at a ground speed and airspeed (m/s).
  double RollDeceleration(double groundSpeed, double airspeed) const;

 private:
  // How far out the airbrake is, 0 to 1; closed for a setting that is no number.
  double Airbrake() const;
  void Roll(WorldObject& aircraft, double seconds, const Wind& wind) const;
  void Fly(WorldObject& aircraft, double seconds) const;

  Polar polar_;
};

}  // namespace host::world
