// The host's pilot of the user's aircraft: which way it banks and pitches.
#include "host/pilot/user_pilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "host/world/geometry.h"

namespace {

using host::pilot::UserPilot;

// Flies the user's aircraft through its pilot in small worlds built by each test. A test places
// the aircraft, picks a mode (keep station, glide or circle) and then calls Fly, which writes the
// result into the world's user object. Station keeping is judged by the signs of bank and pitch,
// gliding by exact values after one call, and circling over many frames with the world advanced
// between calls.
struct Case {
  const char* what;
  frame::Position tow;  // the user flies north from (0, 0) at 1000 ft, 60 knots
  double bankSign, pitchSign;
};

TEST(UserPilot, KeepsStationByBankingTowardTheTowAndHoldingItsAltitude) {
  // The 0.01 in the case behind puts the tow just off dead astern, at a bearing of about 3.137
  // rad, slightly under pi, so the shorter turn is still eastward.
  const Case cases[] = {
      {"ahead, level", {2, 0, 1000}, 0, 0},
      {"to the east", {2, 2, 1000}, -1, 0},  // a negative bank turns toward increasing heading
      {"to the west", {2, -2, 1000}, 1, 0},
      {"behind, to the east", {-2, 0.01, 1000}, -1, 0},
      {"above", {2, 0, 1050}, 0, -1},  // nose up
      {"below", {2, 0, 950}, 0, 1},
  };
  for (const Case& c : cases) {
    host::world::World world;
    world.objects.User().position = {0, 0, 1000};
    world.objects.User().speedKnots = 60;
    host::world::WorldObject& tow = world.objects.Create(1);
    tow.name = "GLD1";
    tow.position = c.tow;
    UserPilot pilot(world);
    pilot.KeepStationBehind("GLD1");
    pilot.Fly();
    const frame::Orientation& o = world.objects.User().orientation;
    // The two comparisons reduce an angle to -1, 0 or 1: a bank of -0.2 gives 0 - 1 = -1. An
    // expected 0 therefore demands exactly zero, not merely a small angle.
    EXPECT_EQ((o.bank > 0) - (o.bank < 0), c.bankSign) << c.what;
    EXPECT_EQ((o.pitch > 0) - (o.pitch < 0), c.pitchSign) << c.what;
    EXPECT_LE(std::abs(o.bank), UserPilot::kBankLimit) << c.what;
  }
}

TEST(UserPilot, StaysOnTheGroundWhileSlowAndGlidesLevelAfterRelease) {
  host::world::World world;
  host::world::WorldObject& user = world.objects.User();
  user.position = {0, 0, 0};
  user.speedKnots = 30;
  host::world::WorldObject& tow = world.objects.Create(1);
  tow.name = "GLD1";
  tow.position = {2, 0, 100};
  UserPilot pilot(world);
  pilot.KeepStationBehind("GLD1");
  pilot.Fly();
  EXPECT_EQ(user.orientation.pitch, 0.0);

  // A bank left over from before, so the zero below shows that gliding levels the wings itself.
  user.orientation.bank = 0.3;
  pilot.Glide();
  pilot.Fly();
  EXPECT_EQ(user.orientation.bank, 0.0);
  EXPECT_EQ(user.orientation.pitch, UserPilot::kGlidePitch);
  EXPECT_EQ(user.speedKnots, UserPilot::kGlideKnots);
}

TEST(UserPilot, FliesToAPointAndStaysCirclingIt) {
  host::world::World world;
  host::world::WorldObject& user = world.objects.User();
  user.position = {0, 0, 3000};
  user.orientation.heading = 3.0;  // flying away from it
  user.speedKnots = UserPilot::kGlideKnots;
  const frame::Position centre{60, 30, 0};  // about 1.2 nm away
  UserPilot pilot(world);
  pilot.CircleAround(centre, 0.19 / 60);
  double farthestLate = 0.0;
  // 72000 frames of 1/60 s, or 20 minutes of flight.
  for (int frame = 0; frame < 20 * 60 * 60; ++frame) {
    pilot.Fly();
    world.Advance(1.0 / 60);
    // Only the second ten minutes count, since the turn back and the approach would otherwise set
    // the maximum.
    if (frame > 10 * 60 * 60) farthestLate = std::max(farthestLate, host::world::HorizontalDistanceFeet(user.position, centre));
  }
  // The lower bound fails a pilot that settles on the centre itself, the upper one a pilot that
  // drifts away.
  EXPECT_GT(farthestLate, 0.5 * UserPilot::kCircleRadiusFeet);
  EXPECT_LT(farthestLate, 2.0 * UserPilot::kCircleRadiusFeet);
  EXPECT_GT(user.orientation.bank, 0.0) << "the centre on the left: turning toward decreasing heading";
}

}  // namespace
