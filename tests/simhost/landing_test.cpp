// Where a glider at rest counts as on the runway: the runway's length, ends
// included, and up to 150 ft either side of its centre line.
#include <gtest/gtest.h>

#include <vector>

#include "tools/simhost/flight/runway.h"

namespace {

using simhost::flight::OnRunway;
using simhost::record::MapPoint;
using simhost::record::RunwaySegment;

// 50 arc-seconds north from (6000, 6090); 150 ft are 1.4812 arc-seconds.
const RunwaySegment kNorth{{6000.0, 6090.0, 500.0}, {6050.0, 6090.0, 500.0}};
// A cross runway east of it, 40 arc-seconds from (6100, 6200) to (6100, 6240).
const RunwaySegment kEast{{6100.0, 6200.0, 500.0}, {6100.0, 6240.0, 500.0}};

TEST(Landing, OnTheRunwayWithinItsLengthAndHalfItsWidth) {
  struct Case {
    const char* what;
    MapPoint where;
    bool onRunway;
  };
  const Case cases[] = {
      {"on the centre line", {6025.0, 6090.0, 500.0}, true},
      {"at the first end", {6000.0, 6090.0, 500.0}, true},
      {"at the second end", {6050.0, 6090.0, 500.0}, true},
      {"short of the first end", {5999.99, 6090.0, 500.0}, false},
      {"beyond the second end", {6050.01, 6090.0, 500.0}, false},
      {"149.9 ft to the east", {6025.0, 6091.48, 500.0}, true},
      {"150.9 ft to the west", {6025.0, 6088.51, 500.0}, false},
      {"149.9 ft to the west", {6025.0, 6088.52, 500.0}, true},
      {"beside the runway and beyond its end", {6060.0, 6090.5, 500.0}, false},
      {"on the cross runway", {6100.0, 6230.0, 500.0}, true},
      {"between the two", {6075.0, 6150.0, 500.0}, false},
  };
  const std::vector<RunwaySegment> runways{kNorth, kEast};
  for (const Case& c : cases) EXPECT_EQ(OnRunway(runways, c.where), c.onRunway) << c.what;
}

// A runway of no length, as a scenario may give, is nowhere; the others still count.
TEST(Landing, ARunwayOfNoLengthIsSkipped) {
  const RunwaySegment none{{6025.0, 6090.0, 500.0}, {6025.0, 6090.0, 500.0}};
  EXPECT_FALSE(OnRunway({none}, {6025.0, 6090.0, 500.0}));
  EXPECT_TRUE(OnRunway({none, kEast}, {6100.0, 6230.0, 500.0}));
  EXPECT_FALSE(OnRunway({}, {6025.0, 6090.0, 500.0}));
}

}  // namespace
