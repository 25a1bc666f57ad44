// How many flights a sweep starts at once when given no -j.
#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include "tools/simhost/sweep/run_processes.h"

namespace {

#ifdef __linux__
// Under taskset, or in a container's CPU set, the machine's core count
// would start more flights than can run.
TEST(UsableCores, AreTheCoresThisProcessMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const int onOne = simhost::sweep::UsableCores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(onOne, 1);
  EXPECT_EQ(simhost::sweep::UsableCores(), CPU_COUNT(&before));
}
#endif

}  // namespace
