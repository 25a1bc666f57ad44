#include "tools/simhost/record/flight_record.h"

#include <gtest/gtest.h>

#include <cmath>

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

// The replay's track holds a frame in every stretch of its spacing, one
// second up to its limit and twice as long each time it fills, and every
// frame of a flight that is sparser than that already.
TEST(FlightRecord, TracksAFrameInEverySecondOrEveryFrameWhenSparser) {
  constexpr double kLimitSeconds = static_cast<double>(FlightRecord::kTrackLimit);
  struct Case {
    double frameSeconds;
    double flightSeconds;
    double spacing;
  };
  const Case cases[] = {{1.0 / 60.0, 3600.0, 1.0}, {2.5, 1000.0, 1.0}, {0.75, 2.2 * kLimitSeconds, 4.0}};
  for (const Case& c : cases) {
    FlightRecord r;
    FrameSample s;
    while (s.simSeconds < c.flightSeconds) {
      ++s.frame;
      s.simSeconds = static_cast<double>(s.frame) * c.frameSeconds;
      r.Keep(s);
    }
    r.Finish(s);
    EXPECT_EQ(r.trackSeconds, c.spacing) << c.frameSeconds;
    ASSERT_LE(r.track.size(), FlightRecord::kTrackLimit + 1);
    EXPECT_EQ(r.track.front().frame, 1);
    EXPECT_EQ(r.track.back().frame, s.frame) << "the last frame closes the track";
    if (c.frameSeconds > c.spacing) {
      EXPECT_EQ(static_cast<long>(r.track.size()), s.frame);
    }
    for (std::size_t i = 0; i + 2 < r.track.size(); ++i) {  // the last one aside
      const double from = r.track[i].simSeconds, to = r.track[i + 1].simSeconds;
      ASSERT_LT(from, to);
      // The next frame kept is the first at or after the next multiple of the spacing.
      const double next = (std::floor(from / c.spacing) + 1.0) * c.spacing;
      ASSERT_GE(to, next - 1e-9 * next) << c.frameSeconds << " at " << i;
      ASSERT_LT(to, next + c.frameSeconds) << c.frameSeconds << " at " << i;
    }
  }
}

TEST(FlightRecord, KeepsTheFirstConsoleLinesAndCountsTheRest) {
  FlightRecord r;
  r.ReserveFor(100.0, 10.0);
  const std::size_t kept = FlightRecord::kConsoleLinesKept;
  for (std::size_t i = 0; i < kept + 5; ++i) {
    ConsoleLine* line = r.NewConsoleLine(static_cast<double>(i));
    EXPECT_EQ(line == nullptr, i >= kept) << i;
  }
  ASSERT_EQ(r.console.size(), kept);
  EXPECT_EQ(r.console.back().simSeconds, static_cast<double>(kept - 1));
  EXPECT_EQ(r.consoleDropped, 5);
}

}  // namespace
}  // namespace simhost::record
