// The plan's arithmetic of calls, and what a failing call looks like to the
// plug-in at each site.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <vector>

#include "frame/entry.h"
#include "frame/platform.h"
#include "frame/services.h"
#include "host/faults.h"
#include "host/services.h"
#include "tests/support/host_fixture.h"

namespace {

using host::FaultMode;
using host::FaultPlan;
using host::FaultSite;

// Which of six calls fail, armed at a call in a mode.
TEST(FaultPlan, FailsTheArmedCallOnceOrFromThenOn) {
  struct Case {
    long armedCall;
    FaultMode mode;
    std::vector<bool> fails;
  };
  const Case cases[] = {
      {0, FaultMode::kOnce, {false, false, false, false, false, false}},
      {1, FaultMode::kOnce, {true, false, false, false, false, false}},
      {3, FaultMode::kOnce, {false, false, true, false, false, false}},
      {1, FaultMode::kFromThenOn, {true, true, true, true, true, true}},
      {4, FaultMode::kFromThenOn, {false, false, false, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "armed at " << c.armedCall << ", " << host::FaultModeName(c.mode));
    FaultPlan plan;
    plan.Arm(FaultSite::kAllocateMemory, c.armedCall, c.mode);
    std::vector<bool> fails;
    for (std::size_t i = 0; i < c.fails.size(); ++i) fails.push_back(plan.Fail(FaultSite::kAllocateMemory));
    EXPECT_EQ(fails, c.fails);
    EXPECT_EQ(plan.Calls(FaultSite::kAllocateMemory), 6);
    EXPECT_EQ(plan.Calls(FaultSite::kOpenStream), 0);  // sites count apart
  }
}

// The sites of the host's services and of the plug-in's fopen for writing.
constexpr FaultSite kServiceSites[] = {FaultSite::kOpenStream, FaultSite::kCreateWorldObject,
                                       FaultSite::kNearestAirport, FaultSite::kOpenWindow,
                                       FaultSite::kAllocateMemory, FaultSite::kWriteFile};

class FailingServices : public testing_support::HostTest {
 protected:
  FailingServices() { frame::CopyServiceTable(host::ServiceTable(), probe_.referenceNumber); }
};

// Each site answers as its service does when it really cannot do the work,
// counts only what plug-in code calls, and leaves nothing behind.
TEST_F(FailingServices, AnswerAsTheServiceFails) {
  testing_support::WriteFile("modules/pc/Thermara.txt", "1\n");
  testing_support::WriteFile("m.txt",
                             "<bgno>\n<wobj>\nmobj\n<bgno>\n<flag>\n307509\n<detl>\n1\n<kmmd>\n"
                             "<bgno>\n<modl>\nnorm\nm\n<endo>\n<endo>\n<endo>\n");
  host_->world.airports.Add(host::world::Airport{
      "TEST", {host::world::RunwayDefinition{1, {0.0f, frame::Position{600, 0, 0}}, {180.0f, {650, 0, 0}}}}});
  for (FaultSite site : kServiceSites) host_->faults.Arm(site, 1, FaultMode::kOnce);

  AsPlugin([] {
    frame::StreamRecord stream{};
    std::snprintf(stream.path, sizeof stream.path, "modules\\pc\\Thermara.txt");
    std::snprintf(stream.mode, sizeof stream.mode, "rt");
    EXPECT_EQ(frame::HostOpenStream(&stream), 0);
    EXPECT_EQ(frame::HostCreateWorldObject("m.txt"), nullptr);
    frame::AirportRecord airport{};
    std::int32_t out = 0;
    const frame::Position near{600, 0, 0};
    EXPECT_EQ(frame::HostGetNearestAirport(&near, &airport, &out), 0);
    EXPECT_EQ(airport.runways, nullptr);
    frame::InstanceRecord* record = frame::HostNewInstanceRecord();
    frame::HostOpenWindow(frame::MakeTag("fail"), "nowhere.win", record);
    EXPECT_EQ(frame::HostIsWindowOpen(frame::MakeTag("fail")), 0);
    EXPECT_EQ(frame::HostAllocateMemory(8), nullptr);
    errno = 0;
    EXPECT_EQ(frame::OpenHostFile("written.txt", "w"), nullptr);
    EXPECT_EQ(errno, ENOSPC);

    // Armed once: the second call at each site works.
    EXPECT_NE(frame::HostOpenStream(&stream), 0);
    frame::HostCloseStream(&stream);
    frame::ObjectRecord* object = frame::HostCreateWorldObject("m.txt");
    ASSERT_NE(object, nullptr);
    object->pluginWord = nullptr;
    frame::HostDestroyWorldObject(object);
    EXPECT_NE(frame::HostGetNearestAirport(&near, &airport, &out), 0);
    void* memory = frame::HostAllocateMemory(8);
    EXPECT_NE(memory, nullptr);
    frame::HostFreeMemory(memory);
    std::FILE* file = frame::OpenHostFile("written.txt", "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Reading is no write site.
    file = frame::OpenHostFile("written.txt", "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  });
  // Host and test code write files through the same fopen, uncounted.
  testing_support::WriteFile("host-side.txt", "x");
  std::FILE* hostSide = std::fopen("host-side.txt", "a");
  ASSERT_NE(hostSide, nullptr);
  std::fclose(hostSide);

  const int expectedCalls[std::size(kServiceSites)] = {2, 2, 2, 1, 2, 2};
  for (std::size_t s = 0; s < std::size(kServiceSites); ++s) {
    EXPECT_EQ(host_->faults.Calls(kServiceSites[s]), expectedCalls[s]) << host::FaultSiteName(kServiceSites[s]);
    EXPECT_EQ(host_->faults.Failures(kServiceSites[s]), 1) << host::FaultSiteName(kServiceSites[s]);
  }
}

}  // namespace

// This test binary is a plug-in of its own: the probe that calls the services.
const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Probe",
    .versionAndDate = "",
    .callbacks = {},
    .registered = {},
    .registeredCount = 0,
    .seedRandomInInit = false,
    .kill = nullptr,
};
