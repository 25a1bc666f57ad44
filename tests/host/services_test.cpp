// The host's services as a plug-in calls them: through the frame's
// forwarding functions and the host's table, from inside a callback.
#include "frame/services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
constexpr double kHalfPi = kTwoPi / 4.0;

// Fixture for the tests below. Code passed to AsPlugin runs as the probe plug-in inside a
// callback; code outside it inspects or prepares the host directly through host_.
class Services : public testing_support::HostTest {
 protected:
  // Hands the host's table and the probe's reference number to the frame before any test body
  // runs, so that the Host functions called below reach this host.
  Services() { CopyServiceTable(host::ServiceTable(), probe_.referenceNumber); }
};

// Angles come in as floats: 6.28f lies just under one turn, 6.2832f just over.
// Expected values: the float widened to double, whole turns taken off by hand.
TEST_F(Services, AnglesWrapIntoOneTurn) {
  struct Row {
    float radians;
    double normalized;
    double runwayHeading;  // the reciprocal, for a runway end's heading
  };
  // The runway heading is the normalized angle plus half a turn, wrapped again: 4.0 + 3.14159 -
  // 6.28319 = 0.85841.
  const Row rows[] = {
      {-0.5f, 5.783185307179586, 2.641592653589793},
      {0.0f, 0.0, 3.141592653589793},
      {1.0f, 1.0, 4.141592653589793},
      {4.0f, 4.0, 0.8584073464102069},
      {6.28f, 6.28000020980835, 3.1384075562185565},
      {6.2832f, 1.4479960306346129e-05, 3.1416071335500995},
      {-6.2832f, 6.28317082721928, 3.1415781736294868},
      {7.0f, 0.7168146928204138, 3.858407346410207},
  };
  AsPlugin([&] {
    for (const Row& row : rows) {
      // Floats near 6.28 lie about 5e-7 apart, so a tolerance of 1e-12 fails if the host computes
      // in float and not in double.
      EXPECT_NEAR(HostNormalizeAngle(row.radians), row.normalized, 1e-12) << row.radians;
      EXPECT_NEAR(HostConvertHeading(row.radians), row.runwayHeading, 1e-12) << row.radians;
    }
    // Negative zero must come back as positive zero, which a comparison by value would not show.
    EXPECT_FALSE(std::signbit(HostNormalizeAngle(-0.0f)));
  });
  ExpectNoBreaches();
}

TEST_F(Services, MemoryComesZeroFilledBoundedAndNullFreeIsAccepted) {
  AsPlugin([&] {
    auto* byte = static_cast<unsigned char*>(HostAllocateMemory(1));
    // A failed ASSERT returns from the lambda only; the checks after AsPlugin still run.
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(*byte, 0);
    auto* block = static_cast<unsigned char*>(HostAllocateMemory(129));
    EXPECT_EQ(std::count(block, block + 129, 0), 129);
    // Outstanding counts blocks, not bytes: 1 and 129 bytes make 2.
    EXPECT_EQ(host_->memory.Outstanding(), 2u);
    // Beyond what a host can give, a request fails as out of memory would.
    EXPECT_EQ(HostAllocateMemory(host::Memory::kMaxBlockBytes + 1), nullptr);
    // A refused request leaves the count alone.
    EXPECT_EQ(host_->memory.Outstanding(), 2u);
    // The limit is inclusive: a block of exactly kMaxBlockBytes is granted.
    void* largest = HostAllocateMemory(host::Memory::kMaxBlockBytes);
    EXPECT_NE(largest, nullptr);
    HostFreeMemory(largest);
    HostFreeMemory(nullptr);
    HostFreeMemory(byte);
    HostFreeMemory(block);
  });
  EXPECT_EQ(host_->memory.Outstanding(), 0u);
  ExpectNoBreaches();
}

TEST_F(Services, DoubleAndForeignFreesAreBreaches) {
  // Set before the calls, as in the other tests here that provoke breaches on purpose.
  breachesExpected_ = true;
  int local = 0;
  AsPlugin([&] {
    void* block = HostAllocateMemory(8);
    // The first free is in order and records nothing. The second free of the block and the free of
    // a local variable give the two breaches, in that order.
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
    // Starting from 7 shows that the zeros are written by the service and not left over.
    std::int32_t key = 7, modifiers = 7;
    HostGetKeyBinding(tag::atch, &key, &modifiers);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(modifiers, 0);
    // With no stored binding, the default given here, key 14, becomes the binding.
    HostAddKeyCommand(tag::atch, "Glider Attached", 14, 0);
    HostGetKeyBinding(tag::atch, &key, &modifiers);
    EXPECT_EQ(key, 14);
  });
  // Stored before the command is added, so the default of 14 and 1 below must not replace it.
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
  // The word of 80 characters is longer than the 64-byte buffer used below; the number after it
  // shows where reading stopped.
  WriteFile("modules/pc/Thermara.txt", std::string(80, 'x') + " 12");
  AsPlugin([] {
    StreamRecord stream{};
    // Backslashes in the path must find the file that was written with forward slashes.
    std::snprintf(stream.path, sizeof stream.path, "modules\\pc\\Thermara.txt");
    std::snprintf(stream.mode, sizeof stream.mode, "rt");
    ASSERT_NE(HostOpenStream(&stream), 0);
    char text[64];
    std::memset(text, '#', sizeof text);
    HostReadStreamString(text, 64, &stream);
    // 63 characters and the terminating NUL fill the 64 bytes.
    EXPECT_EQ(std::strlen(text), 63u);
    std::int32_t value = 0;
    // Reading 12 here proves that the 17 characters that did not fit were consumed with their
    // word. Had they stayed in the stream, this read would have met an x.
    HostReadStreamInt(&value, &stream);
    EXPECT_EQ(value, 12);
    HostCloseStream(&stream);
  });
  EXPECT_EQ(host_->streams.OpenCount(), 0u);
}

// At most size - 1 characters and a NUL; nothing past the size given.
TEST_F(Services, ObjectTitleIsCutToSizeMinusOne) {
  host_->world.objects.User().title = "ASK 21";
  struct Row {
    int size;
    const char* expected;  // null: nothing written
  };
  // The title has 6 characters and needs 7 bytes with its NUL: size 7 holds it whole, size 6 cuts
  // it to 5 characters, size 1 leaves room for the NUL alone.
  const Row rows[] = {{8, "ASK 21"}, {7, "ASK 21"}, {6, "ASK 2"}, {1, ""}, {0, nullptr}};
  AsPlugin([&] {
    ObjectHandle user;
    HostGetUserObject(&user);
    for (const Row& row : rows) {
      // Larger than the largest size passed, so a write past the given size would overwrite a '#'.
      char title[10];
      std::memset(title, '#', sizeof title);
      HostGetObjectTitle(&user, title, row.size);
      if (row.expected == nullptr) {
        EXPECT_EQ(title[0], '#');
        continue;
      }
      // Counting the untouched bytes also rules out zero padding: for size 8 the title and NUL
      // take 7 of the 10 bytes, and 3 '#' must remain.
      EXPECT_STREQ(title, row.expected) << row.size;
      EXPECT_EQ(std::count(title, title + sizeof title, '#'),
                std::ptrdiff_t(sizeof title - std::strlen(row.expected) - 1))
          << row.size;
    }
  });
  ExpectNoBreaches();
}

TEST_F(Services, WorldObjectIsCompleteAfterItsFileIsDeleted) {
  WriteFile("data/mk.txt",
            "<bgno>\n<wobj>\nmobj\n<bgno>\n<flag>\n307509\n<detl>\n1\n<kmmd>\n<bgno>\n<modl>\nnorm\nmk\n"
            "<endo>\n<endo>\n<endo>\n");
  ObjectRecord* record = nullptr;
  AsPlugin([&] {
    // The doubled slash must lead to the same file as the single one written above.
    record = HostCreateWorldObject("data//mk.txt");
    // Deleting the file while the object lives means that the model checked below must have been
    // read during creation.
    std::filesystem::remove("data/mk.txt");
    ASSERT_NE(record, nullptr);
    HostSetObjectOption(&record->handle, 2048);
  });
  const host::world::WorldObject* object = host_->world.objects.FindByRecord(record);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->model, "mk");
  EXPECT_EQ(object->option, 2048);
  AsPlugin([&] {
    // Destroying an object whose first word is still set is a breach, so the word is cleared
    // before the call.
    record->pluginWord = nullptr;
    HostDestroyWorldObject(record);
  });
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  ExpectNoBreaches();
}

TEST_F(Services, UnreadableOrMalformedObjectFilesGiveNoObject) {
  // The block opened by <bgno> has no closing <endo>, unlike in the object files that load.
  WriteFile("data/bad.txt", "<bgno>\n<modl>\nnorm\nbad\n");
  AsPlugin([] {
    EXPECT_EQ(HostCreateWorldObject("data//missing.txt"), nullptr);
    EXPECT_EQ(HostCreateWorldObject("data//bad.txt"), nullptr);
  });
  // Neither failure may leave a half-made object in the table.
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
}

TEST_F(Services, DestroyingAnObjectWithItsFirstWordSetIsABreach) {
  breachesExpected_ = true;
  WriteFile("m.boy", "<bgno>\n<modl>\nnorm\nm\n<endo>\n");
  AsPlugin([] {
    ObjectRecord* record = HostCreateWorldObject("m.boy");
    ASSERT_NE(record, nullptr);
    // A non-null value is what matters here; the record's own address is simply at hand.
    record->pluginWord = record;
    HostDestroyWorldObject(record);
  });
  ASSERT_EQ(host_->ledger.breaches.size(), 1u);
  EXPECT_NE(host_->ledger.breaches[0].find("first word"), std::string::npos);
}

// A service that cannot do its work writes nothing: each output lies in a
// buffer of a byte pattern that must come back whole.
TEST_F(Services, OutputsAreLeftAsTheyWereWhenTheServiceCannotDoItsWork) {
  breachesExpected_ = true;  // the forged handle is refused too
  WriteFile("m.boy", "<bgno>\n<modl>\nnorm\nm\n<endo>\n");
  // 100 nm and a little more away: just out of the host's reach.
  host_->world.airports.Add(host::world::Airport{"FAR", {{1, {90.0f, {0, 6001, 0}}, {270.0f, {0, 6001, 0}}}}});
  struct Case {
    const char* service;
    void (*call)(void* out);
  };
  // The third word is the complement of the id, as in a handle for a living object, but no object
  // here has id 9999.
  static const ObjectHandle kNoObject{{0x4f424a48u, 9999u, ~9999u}};
  static const Position kHere{0, 0, 1000};
  // Static, like the two constants above, because lambdas without captures are needed to fill the
  // function pointers in Case.
  static StreamRecord stream{};
  // The order matters. The two airport cases are calls one and two for the armed fault, and the
  // stream cases use up one word each, so that the last read finds the stream at its end.
  const Case cases[] = {
      {"GetNearestAirport",
       [](void* out) { EXPECT_EQ(HostGetNearestAirport(&kHere, static_cast<AirportRecord*>(out), nullptr), 0); }},
      {"GetNearestAirport failing with one in reach",
       [](void* out) {
         const Position nearFar{0, 5999, 0};
         EXPECT_EQ(HostGetNearestAirport(&nearFar, static_cast<AirportRecord*>(out), nullptr), 0);
       }},
      {"GetDistanceToNamedObject",
       [](void* out) { HostGetDistanceToNamedObject("GLD9", &kHere, static_cast<float*>(out)); }},
      {"GetObjectPosition", [](void* out) { HostGetObjectPosition(&kNoObject, static_cast<Position*>(out)); }},
      {"GetObjectOrientation", [](void* out) { HostGetObjectOrientation(&kNoObject, static_cast<Orientation*>(out)); }},
      {"GetObjectTitle", [](void* out) { HostGetObjectTitle(&kNoObject, static_cast<char*>(out), 64); }},
      {"GetObjectHeightAboveGround",
       [](void* out) { HostGetObjectHeightAboveGround(&kNoObject, static_cast<float*>(out)); }},
      {"GetObjectSize", [](void* out) { HostGetObjectSize(&kNoObject, static_cast<float*>(out)); }},
      {"GetObjectState", [](void* out) { HostGetObjectState(&kNoObject, static_cast<std::int32_t*>(out)); }},
      {"ReadStreamInt of a word", [](void* out) { HostReadStreamInt(static_cast<std::int32_t*>(out), &stream); }},
      {"ReadStreamFloat of a word", [](void* out) { HostReadStreamFloat(static_cast<float*>(out), &stream); }},
      {"ReadStreamDouble of a word", [](void* out) { HostReadStreamDouble(static_cast<double*>(out), &stream); }},
      {"ReadStreamString past the end", [](void* out) { HostReadStreamString(static_cast<char*>(out), 64, &stream); }},
  };
  host_->streams.OpenText(&stream, "one two three");
  // Makes the second airport search fail once. The first must find nothing on its own, since its
  // airport is out of reach.
  host_->faults.Arm(host::FaultSite::kNearestAirport, 2, host::FaultMode::kOnce);
  AsPlugin([&] {
    ObjectRecord* named = HostCreateWorldObject("m.boy");
    ASSERT_NE(named, nullptr);
    HostSetObjectName(&named->handle, "GLD1");
    for (const Case& c : cases) {
      // Room for an AirportRecord, aligned so that outputs holding doubles may be written in
      // place.
      alignas(8) unsigned char out[sizeof(AirportRecord)];
      std::memset(out, 0xA5, sizeof out);
      c.call(out);
      // Counts the whole buffer, so a partly written output is caught as well as a full one.
      EXPECT_EQ(std::count(out, out + sizeof out, 0xA5), std::ptrdiff_t(sizeof out)) << c.service;
    }
    named->pluginWord = nullptr;
    HostDestroyWorldObject(named);
  });
  host_->streams.Close(&stream);
  // Confirms that the second airport case failed through the armed fault and not for want of an
  // airport.
  EXPECT_EQ(host_->faults.Failures(host::FaultSite::kNearestAirport), 1);
  // Only the forged handle may be reported. An unknown name, an unreadable word and the end of a
  // stream are ordinary failures, not breaches.
  for (const std::string& breach : host_->ledger.breaches) {
    EXPECT_NE(breach.find("with a handle that names no object"), std::string::npos) << breach;
  }
}

TEST_F(Services, NearestAirportHandsOutItsRunwayList) {
  // Two runways, so that both the first entry and the link to the next can be followed.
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
    // The second runway's kind, 4, is the value that closes the list; a reader must take that
    // entry before stopping.
    EXPECT_EQ(next->kind, kRunwayKindEndsList);
    // Copied first because EXPECT_EQ binds its arguments by reference, and the field may not be
    // aligned for a double.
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
    // Asked from the reached point back to the origin, so the bearing is due west, three quarters
    // of a turn.
    HostGetPolarOffset(&reached, &origin, &back);
    EXPECT_NEAR(back.bearing, 3 * kTwoPi / 4, 1e-9);
    EXPECT_NEAR(back.range, 6076.0, 1e-6);
    EXPECT_NEAR(HostGetDistance(&origin, &reached), 6076.0, 1e-6);
    // Half a foot on either side of 6076 brackets the distance.
    EXPECT_EQ(HostIsWithinDistance(&origin, &reached, 6076.5f), 1);
    EXPECT_EQ(HostIsWithinDistance(&origin, &reached, 6075.5f), 0);
  });
}

// Rows worked by hand from 3-4-5 and 5-12-13 triangles: 36 and 48 arc-seconds
// are 3645.6 and 4860.8 ft, 6076 ft over the ground together.
struct DistanceRow {
  const char* name;
  Position a, b;
  // Straight-line distance with the height between the points included.
  double slantFeet;
  // Distance over the ground alone, whatever the altitudes.
  double groundFeet;
};
// The climb scales 5-12-13 by 1215.2, giving 6076, 14582.4 and 15797.6 ft. The descent scales
// 3-4-5 by 2025.333..., giving 6076, 8101.333... and 10126.666... ft.
const DistanceRow kDistanceRows[] = {
    {"level", {0, 0, 1000}, {36, 48, 1000}, 6076.0, 6076.0},
    {"climbing 14582.4 ft", {0, 0, 1000}, {36, 48, 15582.4}, 15797.6, 6076.0},
    {"descending 8101.3 ft", {10, -20, 9601.3333333333333}, {-26, -68, 1500}, 10126.666666666667, 6076.0},
    {"straight below", {5, 5, 2500}, {5, 5, 500}, 2000.0, 0.0},
};

TEST_F(Services, DistancesIncludeTheHeightBetween) {
  WriteFile("m.boy", "<bgno>\n<modl>\nnorm\nm\n<endo>\n");
  AsPlugin([] {
    ObjectRecord* named = HostCreateWorldObject("m.boy");
    ASSERT_NE(named, nullptr);
    HostSetObjectName(&named->handle, "GLD1");
    for (const DistanceRow& row : kDistanceRows) {
      EXPECT_NEAR(HostGetDistance(&row.a, &row.b), row.slantFeet, 1e-6) << row.name;
      // Swapping the points must not change the distance.
      EXPECT_NEAR(HostGetDistance(&row.b, &row.a), row.slantFeet, 1e-6) << row.name;
      // The same object is moved for each row, so the lookup by name must use its present
      // position.
      HostSetObjectPosition(&named->handle, &row.a);
      // A value no distance can have, so an output left unwritten fails the check.
      float feet = -1.0f;
      HostGetDistanceToNamedObject("GLD1", &row.b, &feet);
      EXPECT_FLOAT_EQ(feet, float(row.slantFeet)) << row.name;
    }
    named->pluginWord = nullptr;
    HostDestroyWorldObject(named);
  });
  ExpectNoBreaches();
}

// A thermal is a column: whether a point lies within reach of its centre is
// judged over the ground, at most the distance given.
TEST_F(Services, WithinDistanceIsOverTheGroundAndInclusive) {
  AsPlugin([] {
    for (const DistanceRow& row : kDistanceRows) {
      // Floats near 6076 lie about 0.0005 apart, so the steps of 0.01 below are not lost in
      // rounding.
      const float exact = float(row.groundFeet);
      EXPECT_EQ(HostIsWithinDistance(&row.a, &row.b, exact), 1) << row.name;
      EXPECT_EQ(HostIsWithinDistance(&row.a, &row.b, exact + 0.01f), 1) << row.name;
      // For the points straight above each other this limit is -0.01 ft, which not even a distance
      // of 0 meets.
      EXPECT_EQ(HostIsWithinDistance(&row.a, &row.b, exact - 0.01f), 0) << row.name;
    }
  });
}

// Elevation is negative when the target lies higher; bearings run clockwise
// from north (x). atan(4/3) = 0.9272952180016122, atan(3/4) = 0.6435011087932844.
TEST_F(Services, PolarOffsetsWorkedByHand) {
  struct Row {
    const char* name;
    Position from, to;
    PolarOffset offset;
  };
  // In the second row, 60 arc-seconds south is 6076 ft and the drop is 4557 ft: a slope of 3/4 and
  // a range of 7595 ft. The last row has a bearing of -0.6435, brought into range by adding one
  // turn.
  const Row rows[] = {
      {"up and north-east",
       {0, 0, 1000},
       {36, 48, 9101.3333333333333},
       {-0.9272952180016122, 0.9272952180016122, 10126.666666666667}},
      {"down and south", {10, -20, 5057}, {-50, -20, 500}, {0.6435011087932844, kTwoPi / 2, 7595.0}},
      {"level and west", {0, 0, 300}, {0, -60, 300}, {0.0, 3 * kTwoPi / 4, 6076.0}},
      {"north-west, a little up",
       {0, 0, 0},
       {48, -36, 4557},
       {-0.6435011087932844, kTwoPi - 0.6435011087932844, 7595.0}},
  };
  AsPlugin([&] {
    for (const Row& row : rows) {
      PolarOffset found;
      HostGetPolarOffset(&row.from, &row.to, &found);
      EXPECT_NEAR(found.elevation, row.offset.elevation, 1e-9) << row.name;
      EXPECT_NEAR(found.bearing, row.offset.bearing, 1e-9) << row.name;
      EXPECT_NEAR(found.range, row.offset.range, 1e-6) << row.name;
      Position reached;
      // The same row is used in the other direction: from the start, its offset must lead back to
      // the target.
      HostOffsetPosition(&row.from, &row.offset, &reached);
      EXPECT_NEAR(reached.x, row.to.x, 1e-9) << row.name;
      EXPECT_NEAR(reached.y, row.to.y, 1e-9) << row.name;
      EXPECT_NEAR(reached.altitude, row.to.altitude, 1e-6) << row.name;
    }
  });
}

// The ground lies at 850 ft. An object on it has height 0 and state 2 at
// rest, anything but 0 and 2 while it rolls; any height above it is state 0.
TEST_F(Services, HeightAndStateAgainstRaisedGround) {
  host_->world.terrain.SetDefaultTile({0, 0.0f, 850.0});
  struct Row {
    double altitude;
    float speedKnots;
    // The altitude read back after placing; it differs from the one asked for only where that lies
    // below the ground.
    double placedAt;
    float height;
    std::int32_t state;  // -1: neither 0 nor 2
  };
  // The 0.5-knot row separates rolling from resting on the same ground, and the 60-knot row shows
  // that speed does not change the state once airborne.
  const Row rows[] = {
      {850.0, 0.0f, 850.0, 0.0f, 2},  {850.0, 0.5f, 850.0, 0.0f, -1}, {850.5, 0.0f, 850.5, 0.5f, 0},
      {851.0, 60.0f, 851.0, 1.0f, 0}, {849.0, 0.0f, 850.0, 0.0f, 2},  // set below the ground: put on it
  };
  // The same user object serves all rows, so position and speed are both set again each time.
  for (const Row& row : rows) {
    AsPlugin([&] {
      ObjectHandle user;
      HostGetUserObject(&user);
      const Position where{12, 34, row.altitude};
      HostSetObjectPosition(&user, &where);
      HostSetObjectSpeed(&user, &row.speedKnots);
      EXPECT_EQ(HostGetGroundElevation(&where), 850.0);
      Position placed;
      HostGetObjectPosition(&user, &placed);
      EXPECT_EQ(placed.altitude, row.placedAt) << row.altitude;
      float height = -1.0f;
      HostGetObjectHeightAboveGround(&user, &height);
      EXPECT_EQ(height, row.height) << row.altitude;
      // Differs from the table's -1 marker and from the states expected, so the last check in the
      // branch below can tell that something was written.
      std::int32_t state = -7;
      HostGetObjectState(&user, &state);
      if (row.state < 0) {
        EXPECT_NE(state, 0) << row.altitude << " at " << row.speedKnots;
        EXPECT_NE(state, 2) << row.altitude << " at " << row.speedKnots;
        EXPECT_NE(state, -7);
      } else {
        EXPECT_EQ(state, row.state) << row.altitude << " at " << row.speedKnots;
      }
    });
  }
  ExpectNoBreaches();
}

// The clock runs on frame times and wraps at midnight; the frame time a
// plug-in asks for is the one its time slice was given.
TEST_F(Services, ClockFollowsTheFramesAcrossMidnight) {
  struct Row {
    double step;
    TimeOfDay expected;
  };
  // 23:59:58.75, which is 1.25 s before midnight. The first three steps add exactly 1.25 s, so the
  // third lands on 0:00:00.
  host_->world.clock.SetSecondsOfDay(86398.75);
  // Steps add up from row to row, so their order counts. All are multiples of a quarter second,
  // which doubles hold exactly.
  const Row rows[] = {
      {0.25, {23, 59, 59, 0}},  {0.75, {23, 59, 59, 0}}, {0.25, {0, 0, 0, 0}},
      {3599.5, {0, 59, 59, 0}}, {0.5, {1, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    // The host is stepped outside the callback; the plug-in then sees the time after that step.
    host_->Step(row.step);
    AsPlugin([&] {
      EXPECT_EQ(HostGetFrameTime(), row.step);
      TimeOfDay time;
      HostGetTimeOfDay(&time);
      EXPECT_EQ(time.hour, row.expected.hour) << row.step;
      EXPECT_EQ(time.minute, row.expected.minute) << row.step;
      EXPECT_EQ(time.second, row.expected.second) << row.step;
    });
  }
}

// A status text stays for exactly its seconds of simulated time.
TEST_F(Services, StatusTextLastsItsSeconds) {
  AsPlugin([] { HostShowStatusText("GLIDER RELEASED", 10); });
  host_->Step(9.5);
  EXPECT_EQ(host_->statusLine.Text(), "GLIDER RELEASED");
  // A step of zero seconds must not age the text, which has half a second left.
  host_->Step(0.0);
  EXPECT_EQ(host_->statusLine.Text(), "GLIDER RELEASED");
  // 9.5 + 0 + 0.5 reaches the full 10 seconds, and at that moment the text is already gone.
  host_->Step(0.5);
  EXPECT_EQ(host_->statusLine.Text(), "");
  // A text shown after the first has expired gets its own full second: still there at 0.75, gone
  // at 1.0.
  AsPlugin([] { HostShowStatusText("TOW 62 KT", 1); });
  host_->Step(0.75);
  EXPECT_EQ(host_->statusLine.Text(), "TOW 62 KT");
  host_->Step(0.25);
  EXPECT_EQ(host_->statusLine.Text(), "");
}

// A well-formed record is taken; each fault below is refused, a byte past the
// fields whichever of the two zero stretches it lies in.
TEST_F(Services, MalformedMessagesAreRefused) {
  breachesExpected_ = true;
  struct Row {
    const char* fault;
    void (*spoil)(MessageRecord&);
    const char* refusal;
  };
  // Bytes 12 and 23 lie in one zero stretch, 32 and 71 in the other. Each row spoils one thing, so
  // the refusal text can be matched to its fault.
  const Row rows[] = {
      {"byte 12", [](MessageRecord& r) { reinterpret_cast<unsigned char*>(&r)[12] = 1; }, "bytes set outside"},
      {"byte 23", [](MessageRecord& r) { reinterpret_cast<unsigned char*>(&r)[23] = 1; }, "bytes set outside"},
      {"byte 32", [](MessageRecord& r) { reinterpret_cast<unsigned char*>(&r)[32] = 1; }, "bytes set outside"},
      {"byte 71", [](MessageRecord& r) { reinterpret_cast<unsigned char*>(&r)[71] = 1; }, "bytes set outside"},
      {"id", [](MessageRecord& r) { r.id = tag::real; }, "message id other than setd"},
      {"kind", [](MessageRecord& r) { r.kind = tag::setd; }, "data kind other than real or cptr"},
      {"null text",
       [](MessageRecord& r) {
         // The kind is changed first, since a null pointer is a fault only in a record that says
         // it carries text.
         r.kind = tag::cptr;
         r.value.text = nullptr;
       },
       "null text pointer"},
  };
  for (const Row& row : rows) {
    // Cleared for each row so that exactly one breach can be expected; the messages are left to
    // gather for the count at the end.
    host_->ledger.breaches.clear();
    AsPlugin([&] {
      // The empty braces zero the bytes outside the fields, which the host checks.
      MessageRecord record{};
      record.id = tag::setd;
      record.sender = tag::vxlo;
      record.kind = tag::real;
      record.value.real = 2.5;
      HostSendMessage(&record);
      // The well-formed send must pass before the same record is spoiled and sent again.
      EXPECT_TRUE(host_->ledger.breaches.empty()) << row.fault;
      row.spoil(record);
      HostSendMessage(&record);
    });
    ASSERT_EQ(host_->ledger.breaches.size(), 1u) << row.fault;
    EXPECT_NE(host_->ledger.breaches[0].find(row.refusal), std::string::npos) << host_->ledger.breaches[0];
  }
  // Refused messages are logged as well: two for each row.
  ASSERT_EQ(host_->ledger.messages.size(), 2 * std::size(rows));
  EXPECT_EQ(host_->ledger.messages[0].real, 2.5);
}

// The orientation from one point to another, asked again and again as the
// plug-ins do: each answer is that of its own two points, down to the sign of
// a zero pitch.
TEST_F(Services, OrientationAnswersEachPairOfPointsAskedInTurn) {
  struct Ask {
    Triple to;
    double heading;
    // The pitch carries the negated rise. A rise of 0.0 - 0.0 is +0 and gives -0, while -0.0 - 0.0
    // is -0 and gives +0.
    bool pitchNegative;
  };
  const Triple origin{{0.0, 0.0, 0.0}};
  // Covers a repeat, a change of direction, and a return to the first point after -0.0. The two
  // zeros compare equal, so an answer reused on equality alone would have the wrong sign.
  const Ask asks[] = {
      {{{1.0, 0.0, 0.0}}, 0.0, true},  {{{1.0, 0.0, 0.0}}, 0.0, true},    {{{0.0, 1.0, 0.0}}, kHalfPi, true},
      {{{1.0, 0.0, -0.0}}, 0.0, false}, {{{1.0, 0.0, 0.0}}, 0.0, true}, {{{0.0, 1.0, 0.0}}, kHalfPi, true},
  };
  AsPlugin([&] {
    for (const Ask& ask : asks) {
      // Starting from ones shows that each field is written, zeros included.
      Orientation out{1.0, 1.0, 1.0};
      // The output stands between the two points in the argument list.
      HostComputeOrientation(&origin, &out, &ask.to);
      EXPECT_DOUBLE_EQ(out.heading, ask.heading) << ask.to.values[0] << ", " << ask.to.values[1];
      EXPECT_EQ(out.pitch, 0.0);
      EXPECT_EQ(std::signbit(out.pitch), ask.pitchNegative) << ask.to.values[2];
      EXPECT_EQ(out.bank, 0.0);
    }
    Orientation out{1.0, 1.0, 1.0};
    // A null starting point gives heading 0 and pitch 0; the ones in out must be overwritten.
    HostComputeOrientation(nullptr, &out, &asks[0].to);
    EXPECT_EQ(out.heading, 0.0);
    EXPECT_EQ(out.pitch, 0.0);
  });
}

// A cleared message's text storage carries the next text: each text reads
// as sent, none of an earlier, longer one left in it.
TEST_F(Services, MessageTextsReadAsSentAfterTheLedgerIsCleared) {
  // A long text is followed by shorter ones and by an empty one, so characters left from an
  // earlier text would show.
  const char* const texts[] = {"1 thermal: 5998.0000 6090.0000 7500", "no thermals", "2 thermals: 1.5 2.5", "", "x"};
  for (const char* text : texts) {
    AsPlugin([&] {
      MessageRecord record{};
      record.id = tag::setd;
      record.sender = tag::thra;
      record.kind = tag::cptr;
      record.value.text = text;
      HostSendMessage(&record);
      // Sent twice so that two ledger entries are filled, and both are reused in the next round.
      HostSendMessage(&record);
    });
    ASSERT_EQ(host_->ledger.messages.size(), 2u) << text;
    EXPECT_EQ(host_->ledger.messages[0].text, text);
    EXPECT_EQ(host_->ledger.messages[1].text, text);
    host_->ledger.ClearMessages();
    EXPECT_TRUE(host_->ledger.messages.empty());
  }
}

// What belongs to another plug-in (host memory, a world object, a reference
// number) is refused.
TEST_F(Services, AnotherPluginsMemoryObjectsAndNumberAreRefused) {
  breachesExpected_ = true;
  // Any number but the probe's own will do to stand for another owner.
  const int other = probe_.referenceNumber + 1;
  // Allocated on the host's side, where the owner can be named freely.
  void* memory = host_->memory.Allocate(8, other);
  ObjectRecord* record = host_->world.objects.Create(other).record;
  AsPlugin([&] {
    HostFreeMemory(memory);
    // Cleared so that the ownership of the object is the only thing left to refuse.
    record->pluginWord = nullptr;
    HostDestroyWorldObject(record);
    // Called straight through the table, because here the caller must supply a reference number
    // that is not its own.
    const auto newRecord =
        reinterpret_cast<signature::HostNewInstanceRecord>(host::ServiceTable()[slot::HostNewInstanceRecord]);
    // The wrong number is recorded as a breach, yet the call still returns a record.
    EXPECT_NE(newRecord(other), nullptr);
  });
  const std::vector<std::string> expected = {
      "probe: HostFreeMemory frees memory given to another plug-in",
      "probe: HostDestroyWorldObject destroys another plug-in's object",
      "probe: HostNewInstanceRecord with a reference number that is not its own",
  };
  // Compares number, order and full wording of the breaches, including the plug-in's name in
  // front.
  EXPECT_EQ(host_->ledger.breaches, expected);
}

TEST_F(Services, TimeOfDayAndDateRoundTrip) {
  // 36005 seconds, which is 10:00:05.
  host_->world.clock.SetSecondsOfDay(10 * 3600 + 5);
  AsPlugin([] {
    TimeOfDay time;
    HostGetTimeOfDay(&time);
    EXPECT_EQ(time.hour, 10);
    EXPECT_EQ(time.second, 5);
    HostSetTimeOfDay(TimeOfDay{13, 0, 0, 0});
    CalendarDate date;
    HostGetDate(&date);
    // Only the month is changed in the date just read, so the other fields go back as they came.
    date.month = 8;
    HostSetDate(date);
  });
  EXPECT_EQ(host_->world.clock.TimeOfDay().hour, 13);
  EXPECT_EQ(host_->world.clock.date.month, 8);
}

TEST_F(Services, UnusedServicesAreTrapped) {
  breachesExpected_ = true;
  // Entry 1 of the table has no service behind it, but it can still be called and reports its own
  // number.
  AsPlugin([] { reinterpret_cast<int (*)()>(host::ServiceTable()[1])(); });
  ASSERT_EQ(host_->ledger.breaches.size(), 1u);
  EXPECT_NE(host_->ledger.breaches[0].find("unexpected service 1"), std::string::npos);
  // An entry without a service has no name, so callers of ServiceName must be ready for null.
  EXPECT_EQ(host::ServiceName(1), nullptr);
  EXPECT_STREQ(host::ServiceName(115), "HostGetUserObject");
}

TEST_F(Services, CallsOutsideACallbackAreBreaches) {
  breachesExpected_ = true;
  // Called without AsPlugin on purpose: the call returns normally and the host records one breach.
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
