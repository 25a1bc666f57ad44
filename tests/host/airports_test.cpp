/*
 * Checks how a list of airports answers a nearest-airport query: which airport is chosen, what is
 * written into the caller's record, and how its runways appear as a linked list of records. Each
 * test builds its own list with Add, asks by position through Nearest or FillNearest, and compares
 * the answer with the definitions it put in. The layout test reads fields by byte offset, so a
 * shifted field shows even where the code still compiles. Pointers taken from a filled record lead
 * into storage the list owns, and the last test holds them across many later Add calls.
 */
#include "host/world/airports.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace host::world {
namespace {

// Headings and altitudes are the same for every runway made here, because the tests that use this
// helper depend only on the kind and on where the ends lie.
RunwayDefinition Runway(std::int32_t kind, double x1, double y1, double x2, double y2) {
  return {kind, {90.0f, {x1, y1, 100.0}}, {270.0f, {x2, y2, 110.0}}};
}

// Copies the bytes out instead of casting the pointer, since a field need not be aligned for its
// type: the link at byte 300 is not at a multiple of 8.
template <typename T>
T ReadAt(const frame::RunwayRecord* record, std::size_t byte) {
  T value;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(record) + byte, sizeof value);
  return value;
}

// A failed search still returns the zeroed record, so a caller then sees a null runway list and an
// empty ident, not stray memory.
frame::AirportRecord Filled(const Airports& airports, const frame::Position& near) {
  frame::AirportRecord record{};
  EXPECT_TRUE(airports.FillNearest(near, &record));
  return record;
}

TEST(AirportsRunwayList, LaidOutAtTheBoundaryOffsets) {
  const std::vector<RunwayDefinition> runways{
      {1, {45.5f, {10.0, 20.0, 300.0}}, {225.5f, {11.0, 21.0, 310.0}}},
      {2, {100.0f, {30.0, 40.0, 320.0}}, {280.0f, {31.0, 41.0, 330.0}}},
      {frame::kRunwayKindEndsList, {0.0f, {50.0, 60.0, 0.0}}, {180.0f, {51.0, 61.0, 0.0}}},
  };
  Airports airports;
  airports.Add({"KXYZ", runways});
  // The query point is the middle of the first runway: (10 + 11) / 2 = 10.5 and (20 + 21) / 2 =
  // 20.5.
  const frame::AirportRecord airport = Filled(airports, {10.5, 20.5, 0.0});

  const frame::RunwayRecord* record = airport.runways;
  // The last definition's kind is kRunwayKindEndsList, yet it is expected as a full record like
  // the others; the null link comes only after it.
  for (std::size_t i = 0; i < runways.size(); ++i) {
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(ReadAt<std::int32_t>(record, 20), runways[i].kind) << i;
    EXPECT_EQ(ReadAt<float>(record, 60), runways[i].first.headingDegrees) << i;
    EXPECT_EQ(ReadAt<float>(record, 180), runways[i].second.headingDegrees) << i;
    const auto first = ReadAt<frame::Position>(record, 72);
    const auto second = ReadAt<frame::Position>(record, 192);
    EXPECT_EQ(first.x, runways[i].first.position.x) << i;
    EXPECT_EQ(first.altitude, runways[i].first.position.altitude) << i;
    EXPECT_EQ(second.y, runways[i].second.position.y) << i;
    EXPECT_EQ(second.altitude, runways[i].second.position.altitude) << i;

    // Every byte the list does not name is zero.
    unsigned char rest[sizeof(frame::RunwayRecord)];
    std::memcpy(rest, record, sizeof rest);
    for (const auto& [offset, size] :
         {std::pair<std::size_t, std::size_t>{20, 4}, {60, 4}, {72, 24}, {180, 4}, {192, 24}, {300, sizeof(void*)}}) {
      // Blanks the fields compared above and the link, so a byte that is still non-zero lies
      // outside them.
      std::memset(rest + offset, 0, size);
    }
    const unsigned char zero[sizeof rest]{};
    EXPECT_EQ(std::memcmp(rest, zero, sizeof rest), 0) << i;

    record = ReadAt<const frame::RunwayRecord*>(record, 300);
  }
  EXPECT_EQ(record, nullptr);
}

TEST(AirportsFillNearest, WritesTheIdentTruncated) {
  Airports airports;
  airports.Add({"ABCD", {Runway(1, 0.0, 0.0, 0.0, 2.0)}});
  airports.Add({std::string(300, 'L'), {Runway(1, 500.0, 0.0, 500.0, 2.0)}});

  frame::AirportRecord record{};
  // The field starts full of 'x', so the terminator after "ABCD" has to be written by FillNearest
  // itself.
  std::memset(record.host0, 'x', sizeof record.host0);
  ASSERT_TRUE(airports.FillNearest({0.0, 1.0, 0.0}, &record));
  EXPECT_STREQ(reinterpret_cast<const char*>(record.host0), "ABCD");

  const frame::AirportRecord longIdent = Filled(airports, {500.0, 1.0, 0.0});
  // Building the string from a char pointer stops at the terminator, so equality needs both the
  // cut from 300 to 255 characters and a zero right after them.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(longIdent.host0)), std::string(255, 'L'));
}

TEST(AirportsNearest, ByReferencePointWithinTheRadius) {
  Airports airports;
  // Reference point (1, 0), the middle of the first runway; its second runway lies far off.
  airports.Add({"MID", {Runway(1, 0.0, 0.0, 2.0, 0.0), Runway(4, 900.0, 900.0, 901.0, 900.0)}});
  // Both ends are the same point, which makes the reference point exactly (1.8, 0).
  airports.Add({"NEAR", {Runway(4, 1.8, 0.0, 1.8, 0.0)}});
  // With no runways there is no reference point, so no row below expects this airport.
  airports.Add({"BARE", {}});
  airports.Add({"FAR", {Runway(4, 3000.0, 0.0, 3000.0, 2.0)}});

  struct Case {
    frame::Position near;
    double radiusFeet;
    const char* expected;  // null: none
  };
  // At x = 1.5 NEAR is 0.3 arc-seconds away and MID 0.5. At (900, 900) NEAR wins narrowly, 898.2
  // against 899 arc-seconds in x. A negative radius finds nothing, even from MID's own reference
  // point.
  const Case cases[] = {
      {{1.0, 0.0, 0.0}, Airports::kDefaultSearchRadiusFeet, "MID"},
      {{1.5, 0.0, 0.0}, Airports::kDefaultSearchRadiusFeet, "NEAR"},
      {{900.0, 900.0, 0.0}, Airports::kDefaultSearchRadiusFeet, "NEAR"},  // MID's second runway does not count
      {{2900.0, 1.0, 0.0}, 100.0 * kFeetPerArcSecond + 1.0, "FAR"},
      {{2900.0, 1.0, 0.0}, 100.0 * kFeetPerArcSecond - 1.0, nullptr},
      {{2940.0, 1.0, 0.0}, 6076.0, "FAR"},  // at the radius itself: 60 arc-seconds are 6076 ft
      {{1.0, 6001.0, 0.0}, Airports::kDefaultSearchRadiusFeet, nullptr},  // 6001 arc-seconds is just over 100 nm
      {{1.0, 0.0, 0.0}, -1.0, nullptr},
  };
  for (const Case& c : cases) {
    const Airport* found = airports.Nearest(c.near, c.radiusFeet);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.near.x << ", " << c.near.y << " within " << c.radiusFeet;
    } else {
      ASSERT_NE(found, nullptr) << c.expected;
      EXPECT_EQ(found->ident, c.expected);
    }
  }
}

TEST(AirportsFillNearest, LeavesTheRecordAloneWhenNoneIsFound) {
  Airports airports;
  airports.Add({"BARE", {}});
  airports.Add({"FAR", {Runway(1, 0.0, 0.0, 0.0, 2.0)}});

  frame::AirportRecord record;
  // A non-zero pattern makes any write show in the comparison below, zeros included.
  std::memset(&record, 0x5A, sizeof record);
  frame::AirportRecord before;
  std::memcpy(&before, &record, sizeof record);
  // FAR's reference point is (0, 1), one arc-second from the query, so half an arc-second of
  // radius misses it. The next query is 6999 arc-seconds away, beyond the default radius.
  EXPECT_FALSE(airports.FillNearest({0.0, 0.0, 0.0}, &record, kFeetPerArcSecond / 2));
  EXPECT_FALSE(airports.FillNearest({0.0, 7000.0, 0.0}, &record));
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
  EXPECT_FALSE(Airports().FillNearest({0.0, 0.0, 0.0}, &record));
  // The query point is FAR's reference point, so it is the null record alone that makes this fail.
  EXPECT_FALSE(airports.FillNearest({0.0, 1.0, 0.0}, nullptr));
}

TEST(AirportsRunwayList, StaysPutAsAirportsAreAdded) {
  Airports airports;
  airports.Add({"HOME", {Runway(1, 0.0, 0.0, 0.0, 2.0), Runway(4, 0.0, 3.0, 0.0, 5.0)}});
  const frame::RunwayRecord* head = Filled(airports, {0.0, 1.0, 0.0}).runways;
  ASSERT_NE(head, nullptr);
  const frame::RunwayRecord* tail = head->next;  // a copy: the packed field may not be bound by reference
  ASSERT_NE(tail, nullptr);
  const frame::RunwayRecord headBefore = *head;
  const frame::RunwayRecord tailBefore = *tail;

  // Enough additions to make a growing container move its elements several times; they start at x
  // = 1000, so HOME stays the nearest to the query.
  for (int i = 0; i < 200; ++i) {
    const double x = 1000.0 + 10.0 * i;
    airports.Add({"A" + std::to_string(i), {Runway(1, x, 0.0, x, 2.0), Runway(4, x, 3.0, x, 5.0)}});
  }

  EXPECT_EQ(Filled(airports, {0.0, 1.0, 0.0}).runways, head);
  // The bytes compared include the links, so the list must also still be joined the same way.
  EXPECT_EQ(std::memcmp(head, &headBefore, sizeof headBefore), 0);
  EXPECT_EQ(std::memcmp(tail, &tailBefore, sizeof tailBefore), 0);
}

}  // namespace
}  // namespace host::world
