// The launch logic driven in-process: the frame's forwarders on the host's
// table, the shipped host files and the airfield of the launch road, and the
// launch site built as a time slice would build it.
#pragma once

#include "frame/platform.h"
#include "frame/services.h"
#include "host/services.h"
#include "tests/support/host_fixture.h"
#include "tests/towlane/launch_road.h"
#include "towlane/launch_objects.h"
#include "towlane/launch_site.h"
#include "towlane/tow_controller.h"

namespace towlane_test {

class Launch : public testing_support::HostTest {
 protected:
  Launch() {
    // The launch state outlives a test within one run of the binary; each
    // test starts from the state the library has at load.
    towlane::State() = towlane::LaunchState{};
    towlane::Controller().idle = 1;
    towlane::Controller().selectedIndex = -1;
    towlane::Link().holds = 1;
    frame::CopyServiceTable(host::ServiceTable(), probe_.referenceNumber);
    towlane_road::CopyHostFiles();
    towlane_road::BuildAirfield(*host_);
  }
  void TearDown() override {
    AsPlugin([] {
      towlane::RemoveGliders();
      towlane::FreePilots();
    });
    HostTest::TearDown();
  }
  // Builds the site for `count` gliders; a test that needs its draws fixes
  // the calendar first.
  void Build(std::uint16_t count) {
    AsPlugin([&] {
      towlane::State().requestedCount = count;
      towlane::ApplyGliderCount(count);
    });
  }
  towlane::GliderRecord& Glider(int i) { return towlane::GliderTable::gliders[i]; }
  towlane::PilotRecord& Pilot(int i) { return towlane::Controller().pilots[i]; }
  host::world::WorldObject& ObjectNamed(const char* name) { return *host_->world.objects.FindByName(name); }
  host::world::WorldObject& User() { return host_->world.objects.User(); }
};

}  // namespace towlane_test
