// The host's services as a plug-in calls them: through the frame's
// forwarding functions and the host's table, from inside a callback.
#include "frame/services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "frame/entry.h"
#include "host/services.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace frame;
using testing_support::WriteFile;

constexpr double kTwoPi = 6.283185307179586;

class Services : public testing_support::HostTest {
 protected:
  Services() { CopyServiceTable(host::ServiceTable(), probe_.referenceNumber); }
};

TEST_F(Services, NormalizeAngleWrapsIntoOneTurn) {
  AsPlugin([] {
    EXPECT_DOUBLE_EQ(HostNormalizeAngle(-0.5f), kTwoPi - 0.5);
    EXPECT_EQ(HostNormalizeAngle(0.0f), 0.0);
    EXPECT_NEAR(HostNormalizeAngle(7.0f), 7.0 - kTwoPi, 1e-6);
  });
  ExpectNoBreaches();
}

TEST_F(Services, MemoryComesZeroFilledBoundedAndNullFreeIsAccepted) {
  AsPlugin([&] {
    auto* byte = static_cast<unsigned char*>(HostAllocateMemory(1));
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(*byte, 0);
    auto* block = static_cast<unsigned char*>(HostAllocateMemory(129));
    EXPECT_EQ(std::count(block, block + 129, 0), 129);
    EXPECT_EQ(host_->memory.Outstanding(), 2u);
    // Beyond what a host can give, a request fails as out of memory would.
    EXPECT_EQ(HostAllocateMemory(host::Memory::kMaxBlockBytes + 1), nullptr);
    EXPECT_EQ(host_->memory.Outstanding(), 2u);
    HostFreeMemory(nullptr);
    HostFreeMemory(byte);
    HostFreeMemory(block);
  });
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
  ExpectNoBreaches();
}

TEST_F(Services, DoubleAndForeignFreesAreBreaches) {
  breachesExpected_ = true;
  int local = 0;
  AsPlugin([&] {
    void* block = HostAllocateMemory(8);
    HostFreeMemory(block);
    HostFreeMemory(block);
    HostFreeMemory(&local);
  });
  ASSERT_EQ(host_->ledger.breaches.size(), 2u);
  EXPECT_NE(host_->ledger.breaches[0].find("twice"), std::string::npos);
  EXPECT_NE(host_->ledger.breaches[1].find("never gave out"), std::string::npos);
}

TEST_F(Services, KeyBindingOfAnUndefinedCommandIsZero) {
  AsPlugin([] {
    std::int32_t key = 7, modifiers = 7;
    HostGetKeyBinding(tag::atch, &key, &modifiers);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(modifiers, 0);
    HostAddKeyCommand(tag::atch, "Glider Attached", 14, 0);
    HostGetKeyBinding(tag::atch, &key, &modifiers);
    EXPECT_EQ(key, 14);
  });
  host_->keys.Store(tag::dtch, {30, 2});
  AsPlugin([] {
    HostAddKeyCommand(tag::dtch, "Glider Detached", 14, 1);  // the stored binding stays
    std::int32_t key = 0, modifiers = 0;
    HostGetKeyBinding(tag::dtch, &key, &modifiers);
    EXPECT_EQ(key, 30);
    EXPECT_EQ(modifiers, 2);
  });
}

TEST_F(Services, StreamTextItemIsCutToSizeMinusOne) {
  WriteFile("modules/pc/Thermara.txt", std::string(80, 'x') + " 12");
  AsPlugin([] {
    StreamRecord stream{};
    std::snprintf(stream.path, sizeof stream.path, "modules\\pc\\Thermara.txt");
    std::snprintf(stream.mode, sizeof stream.mode, "rt");
    ASSERT_NE(HostOpenStream(&stream), 0);
    char text[64];
    std::memset(text, '#', sizeof text);
    HostReadStreamString(text, 64, &stream);
    EXPECT_EQ(std::strlen(text), 63u);
    std::int32_t value = 0;
    HostReadStreamInt(&value, &stream);
    EXPECT_EQ(value, 12);
    HostCloseStream(&stream);
  });
  EXPECT_EQ(host_->streams.OpenCount(), 0u);
}

TEST_F(Services, WorldObjectIsCompleteAfterItsFileIsDeleted) {
  WriteFile("data/mk.txt",
            "<bgno>\n<wobj>\nmobj\n<bgno>\n<flag>\n307509\n<detl>\n1\n<kmmd>\n<bgno>\n<modl>\nnorm\nmk\n"
            "<endo>\n<endo>\n<endo>\n");
  ObjectRecord* record = nullptr;
  AsPlugin([&] {
    record = HostCreateWorldObject("data//mk.txt");
    std::filesystem::remove("data/mk.txt");
    ASSERT_NE(record, nullptr);
    HostSetObjectOption(&record->handle, 2048);
  });
  const host::world::WorldObject* object = host_->world.objects.FindByRecord(record);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->model, "mk");
  EXPECT_EQ(object->option, 2048);
  AsPlugin([&] {
    record->pluginWord = nullptr;
    HostDestroyWorldObject(record);
  });
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  ExpectNoBreaches();
}

TEST_F(Services, UnreadableOrMalformedObjectFilesGiveNoObject) {
  WriteFile("data/bad.txt", "<bgno>\n<modl>\nnorm\nbad\n");
  AsPlugin([] {
    EXPECT_EQ(HostCreateWorldObject("data//missing.txt"), nullptr);
    EXPECT_EQ(HostCreateWorldObject("data//bad.txt"), nullptr);
  });
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
}

TEST_F(Services, DestroyingAnObjectWithItsFirstWordSetIsABreach) {
  breachesExpected_ = true;
  WriteFile("m.boy", "<bgno>\n<modl>\nnorm\nm\n<endo>\n");
  AsPlugin([] {
    ObjectRecord* record = HostCreateWorldObject("m.boy");
    ASSERT_NE(record, nullptr);
    record->pluginWord = record;
    HostDestroyWorldObject(record);
  });
  ASSERT_EQ(host_->ledger.breaches.size(), 1u);
  EXPECT_NE(host_->ledger.breaches[0].find("first word"), std::string::npos);
}

TEST_F(Services, NoAirportLeavesTheRecordCleared) {
  AsPlugin([] {
    AirportRecord airport{};
    std::int32_t unused = 0;
    const Position here{0, 0, 0};
    EXPECT_EQ(HostGetNearestAirport(&here, &airport, &unused), 0);
    AirportRecord cleared{};
    EXPECT_EQ(std::memcmp(&airport, &cleared, sizeof airport), 0);
  });
}

TEST_F(Services, NearestAirportHandsOutItsRunwayList) {
  host_->world.airports.Add(host::world::Airport{
      "TEST", {{1, {90.0f, {0, 0, 500}}, {270.0f, {0, 20, 500}}}, {4, {180.0f, {0, 0, 500}}, {0.0f, {-20, 0, 500}}}}});
  AsPlugin([] {
    AirportRecord airport{};
    const Position here{5, 5, 1000};
    ASSERT_NE(HostGetNearestAirport(&here, &airport, nullptr), 0);
    const RunwayRecord* runway = airport.runways;
    ASSERT_NE(runway, nullptr);
    EXPECT_EQ(runway->kind, 1);
    EXPECT_EQ(runway->second.headingDegrees, 270.0f);
    // The list's links sit at their 32-bit offsets, so read them by value.
    const RunwayRecord* next = runway->next;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->kind, kRunwayKindEndsList);
    const double x = next->second.position.x;
    EXPECT_EQ(x, -20.0);
  });
}

TEST_F(Services, GeometryUsesFeetAndClockwiseHeadings) {
  AsPlugin([] {
    const Position origin{0, 0, 1000};
    const PolarOffset east{0.0, kTwoPi / 4, 6076.0};
    Position reached;
    HostOffsetPosition(&origin, &east, &reached);
    EXPECT_NEAR(reached.x, 0.0, 1e-9);
    EXPECT_NEAR(reached.y, 60.0, 1e-9);  // one nautical mile is 60 arc-seconds
    PolarOffset back;
    HostGetPolarOffset(&reached, &origin, &back);
    EXPECT_NEAR(back.bearing, 3 * kTwoPi / 4, 1e-9);
    EXPECT_NEAR(back.range, 6076.0, 1e-6);
    EXPECT_NEAR(HostGetDistance(&origin, &reached), 6076.0, 1e-6);
    EXPECT_EQ(HostIsWithinDistance(&origin, &reached, 6076.5f), 1);
    EXPECT_EQ(HostIsWithinDistance(&origin, &reached, 6075.5f), 0);
  });
}

TEST_F(Services, TimeOfDayAndDateRoundTrip) {
  host_->world.clock.SetSecondsOfDay(10 * 3600 + 5);
  AsPlugin([] {
    TimeOfDay time;
    HostGetTimeOfDay(&time);
    EXPECT_EQ(time.hour, 10);
    EXPECT_EQ(time.second, 5);
    HostSetTimeOfDay(TimeOfDay{13, 0, 0, 0});
    CalendarDate date;
    HostGetDate(&date);
    date.month = 8;
    HostSetDate(date);
  });
  EXPECT_EQ(host_->world.clock.TimeOfDay().hour, 13);
  EXPECT_EQ(host_->world.clock.date.month, 8);
}

TEST_F(Services, UnusedServicesAreTrapped) {
  breachesExpected_ = true;
  AsPlugin([] { reinterpret_cast<int (*)()>(host::ServiceTable()[1])(); });
  ASSERT_EQ(host_->ledger.breaches.size(), 1u);
  EXPECT_NE(host_->ledger.breaches[0].find("unexpected service 1"), std::string::npos);
  EXPECT_EQ(host::ServiceName(1), nullptr);
  EXPECT_STREQ(host::ServiceName(115), "HostGetUserObject");
}

TEST_F(Services, CallsOutsideACallbackAreBreaches) {
  breachesExpected_ = true;
  HostGetFrameTime();
  ASSERT_EQ(host_->ledger.breaches.size(), 1u);
  EXPECT_NE(host_->ledger.breaches[0].find("outside a callback"), std::string::npos);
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
