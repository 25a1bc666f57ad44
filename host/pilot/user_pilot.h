// A pilot for the user's aircraft, flying it between frames as a person at
// the controls would. One mode at a time; each mode is one method that sets
// the aircraft's bank, pitch and, where it owns it, speed.
#pragma once

#include <string>

#include "host/world/world.h"

namespace host::pilot {

enum class UserPilotMode {
  kHandsOff,        // leaves the controls as they are
  kStationKeeping,  // on tow: banks toward the tow aircraft, pitches to hold its altitude
  kGliding,         // wings level, a gentle glide at a set speed
  kCircling,        // flies to a point and circles around it at glide speed, turning left
};

class UserPilot {
 public:
  static constexpr double kLiftOffKnots = 50.0;  // below it a rolling aircraft keeps its nose down
  static constexpr double kBankLimit = 0.5;      // radians
  static constexpr double kGlidePitch = 0.03;    // nose down: about 3 ft/s of sink at glide speed
  static constexpr double kGlideKnots = 55.0;

  explicit UserPilot(world::World& world) : world_(world) {}

  // The tow link sets the speed; the pilot only steers and holds altitude.
  void KeepStationBehind(std::string towObjectName);
  // Wings level at `knots`: with a flight model the airspeed it holds, else
  // a fixed gentle glide.
  void Glide(double knots = kGlideKnots);
  static constexpr double kCircleRadiusFeet = 500.0;

  // Flies to `centre` and circles it at kCircleRadiusFeet with the centre on
  // the left, turning at most `radiansPerFrame` at every Fly.
  void CircleAround(frame::Position centre, double radiansPerFrame);
  void HandsOff() { mode_ = UserPilotMode::kHandsOff; }
  UserPilotMode Mode() const { return mode_; }

  // Before each frame.
  void Fly();

 private:
  void FlyStation(world::WorldObject& user);
  void FlyGlide(world::WorldObject& user);
  void FlyCircle(world::WorldObject& user);

  world::World& world_;
  UserPilotMode mode_ = UserPilotMode::kHandsOff;
  std::string towObjectName_;
  double glideKnots_ = kGlideKnots;
  frame::Position circleCentre_{};
  double turnPerFrame_ = 0.0;
};

}  // namespace host::pilot
