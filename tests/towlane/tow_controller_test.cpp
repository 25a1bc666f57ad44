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
  std::string LastText() const { return host_->ledger.statusTexts.back().text; }
  // The seconds a text was shown for by the last frame, or -1.
  int ShownLastFrame(const std::string& text) const {
    for (const host::StatusText& t : host_->ledger.statusTexts) {
      if (t.frame == host_->ledger.frame && t.text == text) return t.seconds;
    }
    return -1;
  }
};

TEST_F(Tow, TheLinkSetsTheUserSpeedFromTheGliderAndBreaksWhenStretched) {
  struct Case {
    const char* what;
    double feet, above, pitch;
    float speed;
    bool holds;
  };
  const Case cases[] = {
      {"in the window", 200, 0, 0.0, 99.0f, true},
      {"too far", 300, 0, 0.0, 114.0f, true},
      {"too close", 100, 0, 0.0, 84.0f, true},
      {"nose high", 200, 0, -0.1, 99.0f * 0.95f, true},
      {"nose low", 200, 0, 0.05, 99.0f * 1.05f, true},
      {"stretched", 400, 0, 0.0, 99.0f, false},
      {"steep", 200, 85.9, 0.0, 99.0f, true},  // 85 whole feet still hold
      {"too steep", 200, 86.5, 0.0, 99.0f, false},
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
