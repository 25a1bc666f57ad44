#include "host/pilot/user_pilot.h"

#include <algorithm>
#include <cmath>

#include "host/world/geometry.h"

namespace host::pilot {
namespace {

// The shorter way from `heading` to `target`, in (-pi, pi]; positive clockwise.
double HeadingError(double heading, double target) {
  const double error = std::remainder(target - heading, world::kTwoPi);
  return error == -world::kTwoPi / 2.0 ? -error : error;
}

}  // namespace

void UserPilot::KeepStationBehind(std::string towObjectName) {
  towObjectName_ = std::move(towObjectName);
  mode_ = UserPilotMode::kStationKeeping;
}

void UserPilot::Glide(double knots) {
  glideKnots_ = knots;
  mode_ = UserPilotMode::kGliding;
}

void UserPilot::CircleAround(frame::Position centre, double radiansPerFrame) {
  circleCentre_ = centre;
  turnPerFrame_ = radiansPerFrame;
  mode_ = UserPilotMode::kCircling;
}

void UserPilot::Fly() {
  world::WorldObject& user = world_.objects.User();
  switch (mode_) {
    case UserPilotMode::kHandsOff:
      break;
    case UserPilotMode::kStationKeeping:
      FlyStation(user);
      break;
    case UserPilotMode::kGliding:
      FlyGlide(user);
      break;
    case UserPilotMode::kCircling:
      FlyCircle(user);
      break;
  }
}

void UserPilot::FlyStation(world::WorldObject& user) {
  const world::WorldObject* tow = world_.objects.FindByName(towObjectName_);
  if (tow == nullptr) {
    user.orientation.bank = 0.0;
    return;
  }
  const frame::PolarOffset toTow = world::PolarOffsetBetween(user.position, tow->position);
  // A positive bank turns toward decreasing heading, so bank against the error.
  const double error = HeadingError(user.orientation.heading, toTow.bearing);
  user.orientation.bank = std::clamp(-2.0 * error, -kBankLimit, kBankLimit);

  const bool onGround = world_.HeightAboveGroundFeet(user) == 0.0;
  if (onGround && user.speedKnots < kLiftOffKnots) {
    user.orientation.pitch = 0.0;
    return;
  }
  // Aim at a point level with the tow aircraft, the rope's length ahead.
  const double horizontalFeet = world::HorizontalDistanceFeet(user.position, tow->position);
  const double climbFeet = tow->position.altitude - user.position.altitude;
  user.orientation.pitch = std::clamp(-std::atan2(climbFeet, std::max(horizontalFeet, 1.0)), -0.2, 0.15);
}

void UserPilot::FlyGlide(world::WorldObject& user) {
  user.orientation.bank = 0.0;
  if (world_.userFlight) {
    world_.userFlight->controls.airspeedKnots = glideKnots_;
    return;
  }
  user.orientation.pitch = kGlidePitch;
  user.speedKnots = glideKnots_;
}

void UserPilot::FlyCircle(world::WorldObject& user) {
  FlyGlide(user);
  const double distance = world::HorizontalDistanceFeet(user.position, circleCentre_);
  const double toCentre = world::PolarOffsetBetween(user.position, circleCentre_).bearing;
  // On the circle the centre lies a quarter turn to the left; off it, aim
  // that much closer to (or farther from) the centre.
  const double offCircle = std::clamp((distance - kCircleRadiusFeet) / kCircleRadiusFeet, -1.0, 1.0);
  const double wanted = toCentre + (world::kTwoPi / 4.0) * (1.0 - offCircle);
  const double error = HeadingError(user.orientation.heading, wanted);
  if (world_.userFlight) {
    // The model turns by the bank: a positive bank toward decreasing heading.
    user.orientation.bank = std::clamp(-2.0 * error, -kBankLimit, kBankLimit);
    return;
  }
  const double turn = std::clamp(error, -turnPerFrame_, turnPerFrame_);
  user.orientation.heading = world::NormalizeRadians(user.orientation.heading + turn);
  user.orientation.bank = turn < 0.0 ? kBankLimit : (turn > 0.0 ? -kBankLimit : 0.0);
}

}  // namespace host::pilot
