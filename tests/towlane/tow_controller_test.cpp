// The tow link and the states one glider goes through, in-process.
#include "towlane/tow_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/world/geometry.h"
#include "tests/towlane/launch_fixture.h"

namespace {

using namespace towlane;
using host::world::kFeetPerArcSecond;
using towlane_road::kFieldElevation;

class Tow : public towlane_test::Launch {
 protected:
  Tow() { Build(1); }
  // The user at 1000 ft; GLD1 `feet` ahead (north) and `above` higher, at 100 knots.
  void Place(double feet, double above, double userPitch, double userBank = 0.0) {
    User().position = {0.0, 0.0, 1000.0};
    User().orientation = {userPitch, 0.5, userBank};
    ObjectNamed("GLD1").position = {feet / kFeetPerArcSecond, 0.0, 1000.0 + above};
    Glider(0).speed = 100.0f;
  }
  // GLD1 300 ft above the field and in the host's world.
  void Airborne() {
    ObjectNamed("GLD1").position = {20.0, 0.0, kFieldElevation + 300.0};
    Glider(0).position = ObjectNamed("GLD1").position;
  }
  std::string LastText() const { return host_->ledger.statusTexts.back().text; }
  // The seconds a text was shown for by the last frame, or -1.
  int ShownLastFrame(const std::string& text) const {
    for (const host::StatusText& t : host_->ledger.statusTexts) {
      if (t.frame == host_->ledger.frame && t.text == text) return t.seconds;
    }
    return -1;
  }
};

// GLD1 runs at 100, so the link starts from 99; 15 more beyond 280, 15 less
// within 140, then 5 % off nose high beyond -0.08 and 5 % on nose low.
TEST_F(Tow, TheLinkSetsTheUserSpeedFromTheGliderAndBreaksWhenStretched) {
  struct Case {
    const char* what;
    double feet, above, pitch;
    float speed;
    bool holds;
  };
  const Case cases[] = {
      {"in the window", 200, 0, 0.0, 99.0f, true},
      {"at 280", 280, 0, 0.0, 99.0f, true},
      {"just past 280", 280.5, 0, 0.0, 114.0f, true},
      {"at 140", 140, 0, 0.0, 99.0f, true},
      {"just within 140", 139.5, 0, 0.0, 84.0f, true},
      {"at 350", 350, 0, 0.0, 114.0f, true},
      {"just past 350", 350.5, 0, 0.0, 99.0f, false},
      {"85 whole feet above", 200, 85.9, 0.0, 99.0f, true},
      {"86 above", 200, 86.0, 0.0, 99.0f, false},
      {"85 whole feet below", 200, -85.9, 0.0, 99.0f, true},
      {"86 below", 200, -86.5, 0.0, 99.0f, false},
      // 340 over the ground but 350.46 through the air
      {"340 along and 85 above", 340, 85, 0.0, 99.0f, false},
      {"nose up at -0.08", 200, 0, -0.08, 99.0f, true},
      {"nose up past -0.08", 200, 0, -0.0801, 94.05f, true},
      {"nose just down", 200, 0, 0.001, 103.95f, true},
      {"far behind and nose down", 300, 0, 0.05, 119.7f, true},
      {"stretched and nose up: the speed is still set", 400, 0, -0.1, 94.05f, false},
      {"beyond every range", 1e30, 0, 0.0, 99.0f, false},
  };
  for (const Case& c : cases) {
    Place(c.feet, c.above, c.pitch);
    AsPlugin([] { StepTowLink(1); });
    EXPECT_FLOAT_EQ(static_cast<float>(User().speedKnots), c.speed) << c.what;
    EXPECT_EQ(Link().holds, c.holds ? 1 : 0) << c.what;
    const std::string shown = LastText();
    EXPECT_EQ(shown.rfind("dist=", 0), 0u) << c.what;  // the readout is shown even as the tow breaks
    EXPECT_LT(shown.size(), 128u) << c.what;
  }
  Place(200, 0, 0.0);
  AsPlugin([] { StepTowLink(1); });
  EXPECT_EQ(LastText(), "dist=00200.00 d_alt=000.00");
  EXPECT_EQ(ShownLastFrame("dist=00200.00 d_alt=000.00"), 1);
  Place(0, -86.7, 0.0);
  AsPlugin([] { StepTowLink(1); });
  EXPECT_EQ(LastText(), "dist=00086.70 d_alt=086.00");
}

// The stretched tow clears attach in its own frame; the glider is let go in
// the next, by the release check.
TEST_F(Tow, ABrokenTowClearsAttachAndReleasesInTheNextFrame) {
  LaunchState& s = State();
  Glider(0).onTow = 1;
  Glider(0).moving = 1;
  Controller().idle = 0;
  Controller().selectedIndex = 0;
  s.attach = 1;
  Place(400, 0, 0.0);
  Glider(0).speed = 110.0f;
  host_->Step(0.0);
  AsPlugin([] { TimeSlice(0.1f); });
  EXPECT_EQ(s.attach, 0);
  EXPECT_EQ(Glider(0).onTow, 1);
  EXPECT_EQ(ShownLastFrame("GLIDER DETACHED"), -1);
  host_->Step(0.0);
  AsPlugin([] { TimeSlice(0.1f); });
  EXPECT_EQ(ShownLastFrame("GLIDER DETACHED"), 10);
  EXPECT_EQ(Glider(0).onTow, 0);
  EXPECT_EQ(Glider(0).moving, 1);
}

// A released glider waits until its recorded altitude is more than 10 above
// the ground under it; the ground there is 300 above the field.
TEST_F(Tow, TheReleaseCheckWantsMoreThanTenAboveTheGroundUnderTheGlider) {
  constexpr double kGround = kFieldElevation + 300.0;
  host_->world.terrain.SetTile({2, 0}, host::world::Tile{0, 0.0f, kGround});
  struct Case {
    double altitude;
    bool released;
  };
  const Case cases[] = {
      {kGround + 10.0, false},
      {kGround + 10.5, true},
      {kFieldElevation + 20.0, false},  // clear of the field, not of this ground
  };
  for (const Case& c : cases) {
    GliderRecord& g = Glider(0);
    g.onTow = 1;
    g.moving = 0;
    g.targetPitch = 0.5f;
    Controller().idle = 0;
    Controller().selectedIndex = 0;
    g.position = {130.0, 0.0, c.altitude};
    AsPlugin([] { StepGliders(0, 0.1f); });
    EXPECT_EQ(g.onTow, c.released ? 0 : 1) << c.altitude;
    EXPECT_EQ(g.moving, c.released ? 1 : 0) << c.altitude;
    EXPECT_EQ(Controller().idle, c.released ? 1 : 0) << c.altitude;
    EXPECT_FLOAT_EQ(g.targetPitch, c.released ? 0.015f : 0.5f) << c.altitude;
  }
}

// Left as they were: the launch state when the table is empty, a glider
// record without a world object; both filled with a byte pattern first.
TEST_F(Tow, AnEmptyTableOrAGliderWithoutAnObjectIsLeftAsItWas) {
  Build(0);
  Link().holds = 0;
  std::memset(static_cast<void*>(&State()), 0x5a, sizeof(LaunchState));
  unsigned char before[sizeof(LaunchState)];
  std::memcpy(before, &State(), sizeof before);
  User().speedKnots = 7.0;
  AsPlugin([] { StepTowLink(1); });
  EXPECT_EQ(Link().holds, 1);
  EXPECT_EQ(std::memcmp(&State(), before, sizeof before), 0);
  EXPECT_EQ(User().speedKnots, 7.0);

  State() = LaunchState{};
  Build(4);
  GliderRecord& last = Glider(3);
  std::memset(&last, 0xa5, sizeof last);
  last.objectRecord = nullptr;
  unsigned char kept[sizeof(GliderRecord)];
  std::memcpy(kept, &last, sizeof kept);
  State().attach = 1;
  for (int frame = 0; frame < 3; ++frame) {
    host_->Step(0.1);
    AsPlugin([] { TimeSlice(0.1f); });
  }
  EXPECT_EQ(std::memcmp(&last, kept, sizeof kept), 0);
}

// After a released tow the selection stays on glider 0 while idle; a site
// rebuilt then (a reset) parks a new glider 0, which is not released, even on
// a field 100 above the ground around it.
TEST_F(Tow, ARebuiltGliderStaysParkedAfterAReleasedTow) {
  Controller().idle = 1;
  Controller().selectedIndex = 0;
  host_->world.terrain.SetDefaultTile(host::world::Tile{0, 0.0f, kFieldElevation - 100.0});
  host_->Step(0.0);
  AsPlugin([] { TimeSlice(0.1f); });
  EXPECT_EQ(Glider(0).moving, 0);
  EXPECT_EQ(Glider(0).onTow, 0);
  EXPECT_EQ(ShownLastFrame("GLIDER DETACHED"), -1);
}

// The tow starts 1000 x the user's size (200 ft) ahead along the user's
// heading and climb, with the smoothed orientation, set down by the user's
// ground state: at rest, rolling or in the air.
TEST_F(Tow, TheTowStartsAheadOfTheUserAndTakesItsGroundState) {
  struct Case {
    const char* what;
    double userAltitude, userSpeed, userPitch, userHeading;
    double altitude, pitch, heading;
  };
  const Case cases[] = {
      {"at rest", kFieldElevation + 2.0, 0.0, -0.2, 1.0, kFieldElevation + 4.0, 0.0, 0.025},
      {"rolling", kFieldElevation + 2.0, 20.0, -0.2, 1.0, kFieldElevation + 4.5, -0.02, 0.025},
      // the smoothed pitch: a fortieth of the way from 0 to -0.2
      {"in the air", kFieldElevation + 300.0, 60.0, -0.2, 1.0, kFieldElevation + 297.5, -0.005, 0.025},
      {"heading 3.05", kFieldElevation + 2.0, 0.0, 0.0, 3.05, kFieldElevation + 4.0, 0.0, 0.07625},
      {"heading 3.1", kFieldElevation + 2.0, 0.0, 0.0, 3.1, kFieldElevation + 4.0, 0.0, 0.0775},
      {"heading past 3.1: taken whole", kFieldElevation + 2.0, 0.0, 0.0, 3.15, kFieldElevation + 4.0, 0.0, 3.15},
      {"heading -3.1", kFieldElevation + 2.0, 0.0, 0.0, -3.1, kFieldElevation + 4.0, 0.0, -0.0775},
      {"heading past -3.1: taken whole", kFieldElevation + 2.0, 0.0, 0.0, -3.15, kFieldElevation + 4.0, 0.0, -3.15},
  };
  for (const Case& c : cases) {
    User().position = {-2.0, 0.0, c.userAltitude};
    User().speedKnots = c.userSpeed;
    User().orientation = {c.userPitch, c.userHeading, 0.0};
    State().smoothedOrientation = {};
    AsPlugin([] { StartTow(0); });
    const GliderRecord& g = Glider(0);
    EXPECT_DOUBLE_EQ(g.position.altitude, c.altitude) << c.what;
    EXPECT_NEAR(g.orientation.pitch, c.pitch, 1e-12) << c.what;
    EXPECT_NEAR(g.orientation.heading, c.heading, 1e-12) << c.what;
    EXPECT_EQ(g.onTow, 1) << c.what;
    EXPECT_EQ(g.moving, 1) << c.what;
  }
  // Bearing 1.0 at a 0.2 climb: 196.01 ft over the ground, so 105.91 ft north
  // and 164.94 ft east of the user.
  User().position = {-2.0, 0.0, kFieldElevation + 2.0};
  User().orientation = {-0.2, 1.0, 0.0};
  AsPlugin([] { StartTow(0); });
  EXPECT_NEAR((Glider(0).position.x + 2.0) * kFeetPerArcSecond, 105.906, 1e-3);
  EXPECT_NEAR(Glider(0).position.y * kFeetPerArcSecond, 164.9395, 1e-3);
}

// One frame of a moving glider on tow by its speed: below 110 the take-off
// roll (2 x the frame time on the clock, nose down once above 95), from 110
// the pilot; a released glider is never rolled.
TEST_F(Tow, TheTakeoffRollRunsBelow110AndNosesDownAbove95) {
  struct Case {
    std::uint8_t attach;
    float speed;
    bool rolls;
    double pitch;
  };
  const Case cases[] = {
      {1, 95.0f, true, 0.0},     {1, 95.01f, true, -0.068},
      {1, 109.9f, true, -0.068}, {1, 110.0f, false, 0.0},
      {0, 50.0f, false, 0.0},  // let go during its roll: flown by its pilot
  };
  Airborne();
  for (const Case& c : cases) {
    GliderRecord& g = Glider(0);
    g.moving = 1;
    g.onTow = c.attach;
    g.speed = c.speed;
    g.orientation = {0.0, 0.0, 0.0};
    g.targetPitch = 0.0f;
    Pilot(0) = PilotRecord{};
    Pilot(0).objectHandle = g.objectHandle;
    Pilot(0).heightAboveGround = 300.0f;
    Pilot(0).wantsManoeuvre = 0;
    Pilot(0).rollInAllowed = 1;
    State().takeoffClock = 10.0f;
    host_->Step(0.5);
    AsPlugin([&] { StepGliders(c.attach, 0.1f); });
    EXPECT_FLOAT_EQ(State().takeoffClock, c.rolls ? 11.0f : 10.0f) << c.speed;
    EXPECT_EQ(g.orientation.pitch, c.pitch) << c.speed;
    if (c.rolls) {
      EXPECT_FLOAT_EQ(g.speed, 11.0f / 60.0f * 110.0f) << c.speed;
    }
  }
}

// The pilots of the gliders after one in its take-off roll sit that frame
// out, and no pilot flies a frame of no time.
TEST_F(Tow, PilotsFlyOnlyInFramesWithTimeAndNoRollAhead) {
  Build(0);
  Build(2);
  Airborne();
  struct Case {
    const char* what;
    float leaderSpeed, seconds;
    bool chosen;
  };
  const Case cases[] = {
      {"leader rolling", 50.0f, 0.1f, false},
      {"leader at speed", 110.0f, 0.1f, true},
      {"a frame of no time", 110.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      Glider(i).moving = 1;
      Glider(i).onTow = 1;
      Pilot(i).hold = 0.0f;
      Pilot(i).wantsManoeuvre = 1;
    }
    Glider(0).speed = c.leaderSpeed;
    Glider(1).speed = 110.0f;
    host_->Step(0.1);
    AsPlugin([&] { StepGliders(1, c.seconds); });
    EXPECT_EQ(Pilot(1).hold != 0.0f, c.chosen) << c.what;
  }
}

// The landing roll slows by 1.00625 a frame and stops below 4.
TEST_F(Tow, TheLandingRollStopsBelowFour) {
  LaunchState& s = State();
  GliderRecord& g = Glider(0);
  g.moving = 1;
  Pilot(0).heightAboveGround = 0.0f;
  g.speed = 4.025f;  // 4.00 after this frame
  host_->Step(0.0);
  AsPlugin([] { StepGliders(0, 0.1f); });
  EXPECT_EQ(LastText(), "STOPPED ! 4.00");
  EXPECT_EQ(ShownLastFrame("STOPPED ! 4.00"), 10);
  EXPECT_EQ(s.dormant, 0);
  EXPECT_EQ(g.position.altitude, kFieldElevation + 4.5);
  host_->Step(0.0);
  AsPlugin([] { StepGliders(0, 0.1f); });
  EXPECT_EQ(s.dormant, 1);
  EXPECT_EQ(GliderTable::count, 0);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
}

TEST_F(Tow, TheUserTurnsByItsOwnBankOnlyWhileAttached) {
  Place(200, 0, 0.0, 0.3);
  AsPlugin([] { StepTowLink(1); });
  EXPECT_DOUBLE_EQ(User().orientation.heading, 0.5 - 0.003);
  Place(200, 0, 0.0, 0.0);
  AsPlugin([] { StepTowLink(1); });
  EXPECT_EQ(User().orientation.heading, 0.5);
  Place(200, 0, 0.0, 0.3);
  User().speedKnots = 7.0;
  AsPlugin([] { StepTowLink(0); });
  EXPECT_EQ(User().orientation.heading, 0.5);
  EXPECT_EQ(User().speedKnots, 7.0);
}

// Parked, Selected, TakeoffRoll, Towing, ReleasePending, FreeFlight,
// LandingRoll, Stopped, with the host's world standing still.
TEST_F(Tow, OneGliderGoesThroughEveryState) {
  LaunchState& s = State();
  auto slice = [&](float seconds) {
    host_->Step(0.0);
    AsPlugin([&] { TimeSlice(seconds); });
  };
  // HostGetFrameTime answers the last host step; the world stands still so
  // that the test alone moves GLD1.
  auto frameTime = [&](double seconds) {
    host_->world.objects.User().speedKnots = 0.0;
    host::world::WorldObject* g = host_->world.objects.FindByName("GLD1");
    const frame::Position kept = g != nullptr ? g->position : frame::Position{};
    host_->Step(seconds);
    if (g != nullptr) g->position = kept;
    AsPlugin([&] { TimeSlice(static_cast<float>(seconds)); });
  };

  s.attach = 1;
  slice(0.1f);
  EXPECT_EQ(ShownLastFrame("GLIDER #0 ATTACHED"), 10);
  EXPECT_EQ(Controller().selectedIndex, 0);
  EXPECT_EQ(Glider(0).moving, 0);

  // Tow start: 1000 x the user's size ahead along the user's heading, on the runway.
  slice(0.1f);
  const host::world::WorldObject& g = ObjectNamed("GLD1");
  EXPECT_NEAR(host::world::HorizontalDistanceFeet(g.position, User().position), 200.0, 1e-4);
  EXPECT_EQ(g.position.altitude, kFieldElevation + 4.5);  // field + 4.0, lifted onto its rest height
  EXPECT_EQ(Glider(0).onTow, 1);
  EXPECT_EQ(Glider(0).moving, 1);

  // The take-off roll reaches 110 after 30 s of frame time, nose up above 95.
  int frames = 0;
  while (Glider(0).speed < 110.0f && frames < 1000) {
    frameTime(0.5);
    ++frames;
    if (Glider(0).speed <= 95.0f) {
      EXPECT_EQ(Glider(0).orientation.pitch, 0.0);
    }
  }
  EXPECT_EQ(frames, 60);  // 60 frames of 0.5 s
  EXPECT_EQ(Glider(0).orientation.pitch, -0.068);

  // Released on the ground: pending until the glider is more than 10 above it.
  s.attach = 0;
  frameTime(0.5);
  EXPECT_EQ(Glider(0).moving, 0);
  EXPECT_EQ(Controller().idle, 0);
  ObjectNamed("GLD1").position.altitude = kFieldElevation + 30.0;
  s.attach = 1;
  frameTime(0.5);  // the tow link reads the glider's new altitude
  s.attach = 0;
  frameTime(0.5);
  EXPECT_EQ(LastText(), "GLIDER DETACHED");
  EXPECT_EQ(Glider(0).onTow, 0);
  EXPECT_EQ(Glider(0).moving, 1);
  EXPECT_EQ(Controller().idle, 1);
  EXPECT_FLOAT_EQ(Glider(0).targetPitch, 0.015f);

  // Touchdown seen at a manoeuvre choice, then the landing roll to a stop.
  ObjectNamed("GLD1").position.altitude = kFieldElevation + 4.5;
  Pilot(0).wantsManoeuvre = 1;
  frameTime(0.5);
  EXPECT_EQ(Pilot(0).heightAboveGround, 0.0f);
  Glider(0).speed = 5.0f;
  frameTime(0.5);
  EXPECT_EQ(LastText().rfind("STOPPED ! 4.97", 0), 0u);
  for (int i = 0; i < 100 && s.dormant == 0; ++i) frameTime(0.5);
  EXPECT_EQ(s.dormant, 1);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  EXPECT_EQ(GliderTable::count, 0);

  // Dormant: nothing more, whatever is asked.
  const std::size_t texts = host_->ledger.statusTexts.size();
  s.requestedCount = 0;
  s.attach = 1;
  frameTime(0.5);
  EXPECT_EQ(host_->ledger.statusTexts.size(), texts);
  EXPECT_EQ(s.currentCount, 1);
}

TEST_F(Tow, AGliderSelectedBeforeAsksForARelease) {
  Glider(0).wasSelected = 1;
  State().attach = 1;
  host_->Step(0.0);
  AsPlugin([] { TimeSlice(0.1f); });
  EXPECT_EQ(ShownLastFrame("NO GLIDERS : PLEASE DETACH"), 1);
}

}  // namespace
