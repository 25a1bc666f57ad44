// The whole aerotow through the reference host and the real library: menu,
// window, start, attach, take-off, tow, release, the glider's circuit and
// landing roll, and nothing left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/tags.h"
#include "tests/support/host_fixture.h"
#include "tests/towlane/launch_road.h"

namespace {

using namespace frame::tag;
using namespace towlane_road;

class Flight : public testing_support::HostTest {
 protected:
  Flight() : pilot_(host_->world) {
    CopyHostFiles();
    BuildAirfield(*host_);
    Load("towlane");
    host_->Start();
    host_->CreateInstance(subs, mtwl);
  }
  host::pilot::UserPilot pilot_;
};

TEST_F(Flight, FliesTheWholeRoad) {
  ASSERT_TRUE(host_->ChooseMenuItem("Plugins", "Towlane"));
  ASSERT_TRUE(host_->windows.IsOpen(twln));
  ASSERT_TRUE(host_->ClickControl(twln, sbtn));
  Frame(*host_, pilot_);
  ASSERT_TRUE(host_->ClickControl(twln, lbtn));
  ASSERT_TRUE(host_->PressCommand(atch));
  pilot_.KeepStationBehind("GLD1");

  std::string last;
  bool released = false;
  int frames = 0;
  for (; frames < 30 * 60 * 30 && host_->world.objects.FindByName("GLD1") != nullptr; ++frames) {
    for (const std::string& text : Frame(*host_, pilot_)) {
      if (text.rfind("dist=", 0) == 0 && frames % 150 != 0) continue;
      const host::world::WorldObject* g = host_->world.objects.FindByName("GLD1");
      const auto& u = host_->world.objects.User();
      std::printf("%7.1f %-40s gld %8.1f %8.1f %7.1f hdg %5.2f spd %5.1f | usr %7.1f %7.1f %7.1f\n", host_->ledger.simSeconds, text.c_str(),
                  g ? g->position.x : 0, g ? g->position.y : 0, g ? g->position.altitude : 0, g ? g->orientation.heading : 0,
                  g ? g->speedKnots : 0, u.position.x, u.position.y, u.position.altitude);
      last = text;
    }
    const host::world::WorldObject* g = host_->world.objects.FindByName("GLD1");
    if (!released && g != nullptr && g->position.altitude > kFieldElevation + 1600.0) {
      host_->PressCommand(dtch);
      pilot_.Glide();
      released = true;
    }
    if (frames % 300 == 0 && g) std::printf("  t=%7.1f gld %8.1f %8.1f %7.1f hdg %5.2f bank %5.2f pitch %6.3f\n", host_->ledger.simSeconds, g->position.x, g->position.y, g->position.altitude, g->orientation.heading, g->orientation.bank, g->orientation.pitch);
  }
  EXPECT_TRUE(released);
  EXPECT_EQ(host_->world.objects.FindByName("GLD1"), nullptr);
}

}  // namespace
