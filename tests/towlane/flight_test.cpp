// The whole aerotow through the reference host and the real library: menu,
// window, start, attach, take-off, tow, release, the glider's circuit and
// landing roll, and nothing left behind. The main job flies this road.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/tags.h"
#include "host/alloc_meter.h"
#include "host/world/geometry.h"
#include "tests/support/fixed_calendar.h"
#include "tests/support/host_fixture.h"
#include "tests/towlane/launch_road.h"

namespace {

using namespace frame::tag;
using namespace towlane_road;

constexpr double kReleaseAboveField = 1600.0;
constexpr int kFlightFrames = 20 * 60 * 30;  // 20 minutes

class Flight : public testing_support::HostTest {
 protected:
  Flight() : pilot_(host_->world) {
    CopyHostFiles();
    BuildAirfield(*host_);
    Load("towlane");
    host_->Start();
    host_->CreateInstance(subs, mtwl);
  }
  const host::world::WorldObject* Tug() { return host_->world.objects.FindByName("GLD1"); }
  // One frame; the event texts (not the tow readout) it showed go to `events`.
  void Fly() {
    for (const std::string& text : Frame(*host_, pilot_)) {
      if (text.rfind("dist=", 0) != 0) events_.push_back(text);
    }
  }
  bool Shown(const std::string& prefix) const {
    for (const std::string& e : events_) {
      if (e.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  // Its draws put the circuit on side 1: the base point 75 south and 25 west
  // of the runway's reference.
  testing_support::FixedCalendar calendar_{42};
  host::pilot::UserPilot pilot_;
  std::vector<std::string> events_;
};

TEST_F(Flight, FliesTheWholeRoad) {
  const long allocationsBefore = host::meter::PluginAllocations();
  ASSERT_TRUE(host_->ChooseMenuItem("Plugins", "Towlane"));
  ASSERT_TRUE(host_->ClickControl(twln, sbtn));
  Fly();
  const host::world::WorldObject* tug = Tug();
  ASSERT_NE(tug, nullptr);
  EXPECT_EQ(tug->position.altitude, kFieldElevation + 4.5);
  ASSERT_TRUE(host_->ClickControl(twln, lbtn));
  EXPECT_FALSE(host_->windows.IsOpen(twln));

  ASSERT_TRUE(host_->PressCommand(atch));
  pilot_.KeepStationBehind("GLD1");
  Fly();
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "GLIDER #0 ATTACHED");
  Fly();  // the tow starts ahead of the user at the rope's length
  EXPECT_NEAR(host::world::HorizontalDistanceFeet(tug->position, host_->world.objects.User().position),
              1000.0 * kUserSize, 1.0);

  int frame = 0;
  for (; frame < kFlightFrames && tug->speedKnots < 110.0; ++frame) Fly();
  EXPECT_NEAR(frame * kFrameSeconds, 30.0, 0.1);

  // Climb on tow to the release height; the tow holds all the way.
  for (; frame < kFlightFrames && tug->position.altitude < kFieldElevation + kReleaseAboveField; ++frame) Fly();
  ASSERT_LT(frame, kFlightFrames);
  EXPECT_GT(host_->world.objects.User().position.altitude, kFieldElevation + kReleaseAboveField - 85.0);
  ASSERT_TRUE(host_->PressCommand(dtch));
  pilot_.Glide();
  Fly();
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back(), "GLIDER DETACHED");

  // Back over the base point to the touchdown point, then the roll out.
  const frame::Position base{-75.0, -25.0, 0.0};
  double closestToBase = 1e9;
  for (; frame < kFlightFrames && Tug() != nullptr; ++frame) {
    Fly();
    if (Tug() != nullptr) closestToBase = std::min(closestToBase, host::world::HorizontalDistanceFeet(Tug()->position, base));
  }
  ASSERT_LT(frame, kFlightFrames) << "the tow aircraft never stopped";
  EXPECT_LT(closestToBase, 500.0);  // about 66 ft; the other side's base point lies 5000 ft away
  EXPECT_TRUE(Shown("STOPPED ! "));
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);

  // Dormant: the buttons change nothing any more.
  const std::size_t texts = host_->ledger.statusTexts.size();
  host_->ChooseMenuItem("Plugins", "Towlane");
  host_->ClickControl(twln, lbtn);
  for (int i = 0; i < 30; ++i) Fly();
  EXPECT_EQ(host_->ledger.statusTexts.size(), texts);
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  EXPECT_EQ(host::meter::PluginAllocations(), allocationsBefore);

  host_->Unload();
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
  ExpectNoBreaches();
}

}  // namespace
