// The user's glider as a point mass in the air: the polar gives its sink for
// its airspeed and bank, the bank turns it, airspeed is paid for in height
// and height in airspeed, and on the ground it rolls against its wheel brake
// to rest. What a plug-in sets wins: a speed set through the host's services
// moves the aircraft as before for that frame (the tow), and the model carries
// on from wherever a plug-in put it (a thermal's lift).
#pragma once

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
  // wheel, and how fast a pitch change trades height for airspeed.
  static constexpr double kWheelBrake = 2.0;          // m/s²
  static constexpr double kRollingResistance = 0.05;  // of g
  static constexpr double kAirspeedChange = 1.5;      // m/s², at most
  static constexpr double kStallingChange = 4.0;      // m/s², the nose dropping below the stall
  static constexpr double kAirbrakeSink = 3.0;        // times the clean sink, fully out

  explicit FlightModel(Polar polar) : polar_(polar) {}

  const Polar& polar() const { return polar_; }
  GliderControls controls;

  // Moves the aircraft through `seconds` in still air (the air's own movement
  // is the world's) or along the ground; `onGround` as the world sees it
  // before the move.
  void Step(WorldObject& aircraft, bool onGround, double seconds);

 private:
  void Roll(WorldObject& aircraft, double seconds) const;
  void Fly(WorldObject& aircraft, double seconds) const;

  Polar polar_;
};

}  // namespace host::world
