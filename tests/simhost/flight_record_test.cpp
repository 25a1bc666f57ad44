#include "tools/simhost/record/flight_record.h"

#include <gtest/gtest.h>

namespace simhost::record {
namespace {

FrameSample Frame(long n) {
  FrameSample s;
  s.frame = n;
  s.simSeconds = static_cast<double>(n) / 60.0;
  return s;
}

// However long the flight, the record keeps evenly spaced frames from the
// first, never more than its limit, and ends on the last one flown.
TEST(FlightRecord, KeepsEvenlySpacedFramesWithinItsLimit) {
  constexpr long kLimit = static_cast<long>(FlightRecord::kSampleLimit);
  struct Case {
    long frames;
    long stride;
  };
  const Case cases[] = {{1, 1},          {kLimit, 1},         {kLimit + 1, 2},
                        {2 * kLimit, 2}, {2 * kLimit + 1, 4}, {5 * kLimit + 3, 8}};
  for (const Case& c : cases) {
    FlightRecord r;
    for (long n = 1; n <= c.frames; ++n) r.Keep(Frame(n));
    r.Finish(Frame(c.frames));
    EXPECT_EQ(r.frames, c.frames);
    EXPECT_DOUBLE_EQ(r.flownSeconds, static_cast<double>(c.frames) / 60.0);
    EXPECT_EQ(r.sampleStride, c.stride) << c.frames;
    ASSERT_LE(r.samples.size(), FlightRecord::kSampleLimit + 1) << c.frames;
    ASSERT_FALSE(r.samples.empty());
    EXPECT_EQ(r.samples.front().frame, 1);
    EXPECT_EQ(r.samples.back().frame, c.frames) << "the last frame closes the record";
    for (std::size_t i = 0; i + 1 < r.samples.size(); ++i) {
      if (r.samples[i + 1].frame == c.frames) break;
      ASSERT_EQ(r.samples[i + 1].frame - r.samples[i].frame, c.stride) << c.frames << " at " << i;
    }
  }
}

}  // namespace
}  // namespace simhost::record
