// The wind's random walk wraps the direction and floors the speed.
#include "nimbra/wind.h"

#include <gtest/gtest.h>

namespace {

TEST(WindWalk, DirectionWrapsOnceSpeedStopsAtCalm) {
  // Sums outside 0 to 359 turn once: 2 - 5 = -3 gives 357, and 356 + 4 = 360 gives 0, never 360.
  const struct {
    int from, step, direction;
  } directions[] = {{2, -5, 357},  {358, 4, 2}, {0, -5, 355}, {359, 4, 3},   {5, -5, 0},
                    {355, 4, 359}, {356, 4, 0}, {4, -5, 359}, {180, -1, 179}};
  for (const auto& d : directions) {
    EXPECT_EQ(nimbra::StepWindDirection(d.from, d.step), d.direction) << d.from << " + " << d.step;
  }
  // 2 - 3 = -1 stops at 0, while 10 + 2 = 12 shows no cap at 10, the highest set-up speed.
  const struct {
    int from, step, speed;
  } speeds[] = {{1, -3, 0}, {2, -3, 0}, {0, -3, 0}, {3, -3, 0}, {10, 2, 12}, {4, -1, 3}};
  for (const auto& s : speeds) {
    EXPECT_EQ(nimbra::StepWindSpeed(s.from, s.step), s.speed) << s.from << " + " << s.step;
  }
}

}  // namespace
