// Round steps and ranges: 1, 2 or 5 times a power of ten, ranges ending on a
// step even when summed frame times land a hair past it.
#include "tools/simhost/pictures/plot_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace simhost::pictures;

TEST(NiceStep, OneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    double rough, step;
  } cases[] = {{0.7, 1.0},       {1.0, 1.0},  {1.3, 2.0},   {2.0000000001, 2.0},
               {3.0, 5.0},       {7.0, 10.0}, {45.0, 50.0}, {0.03, 0.05},
               {1800.0, 2000.0}, {0.0, 1.0},  {-4.0, 1.0},  {std::numeric_limits<double>::quiet_NaN(), 1.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.rough), c.step) << c.rough;
}

TEST(RoundRange, CoversTheValuesFromStepToStep) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double low, high;
    int ticks;
    double minimumSpan, rangeLow, rangeHigh, step;
    int decimals;
  } cases[] = {
      {500.0, 4300.0, 6, 400.0, 0.0, 5000.0, 1000.0, 0},
      {0.0, 30.0000001, 10, 1.0, 0.0, 30.0, 5.0, 0},  // 108,000 frames of 1/60 s, summed
      {0.0, 11.7, 10, 1.0, 0.0, 12.0, 2.0, 0},
      {-200.0, 500.0, 4, 200.0, -200.0, 600.0, 200.0, 0},
      {0.0, 0.0, 10, 1.0, -0.5, 0.5, 0.1, 1},  // empty: the minimum span around it
      {72.0, 72.0, 3, 4.0, 70.0, 74.0, 2.0, 0},
      {nan, 3.0, 4, 2.0, -1.0, 1.0, 0.5, 1},  // unreadable: around zero
  };
  for (const auto& c : cases) {
    const AxisRange r = RoundRange(c.low, c.high, c.ticks, c.minimumSpan);
    EXPECT_DOUBLE_EQ(r.step, c.step) << c.low << ".." << c.high;
    EXPECT_NEAR(r.low, c.rangeLow, 1e-9) << c.low << ".." << c.high;
    EXPECT_NEAR(r.high, c.rangeHigh, 1e-9) << c.low << ".." << c.high;
    EXPECT_EQ(r.Decimals(), c.decimals) << c.low << ".." << c.high;
    EXPECT_NEAR(r.Ticks().back(), r.high, 1e-9);
  }
}

}  // namespace
